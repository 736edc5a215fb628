#include "index/FieldSchema.h"

namespace IndexEngine {

namespace {

constexpr std::uint32_t kWords = kFieldSchemaWordFlags;

#define VREL_FIELD(name, kind, flags, fast) \
    { Fields::k##name, FieldNames::k##name, kind, flags, fast }

constexpr FieldSchemaRow kSchema[] = {
    VREL_FIELD(DisplayFolder, kTextKind, 0x50001, true),
    VREL_FIELD(Topic, kIntegerKind, 0x1, false),
    VREL_FIELD(DocLocation, kTextKind, 0x10001, false),
    VREL_FIELD(NTFSTitle, kTextKind, kWords, true),
    VREL_FIELD(NTFSSubject, kTextKind, kWords, true),
    VREL_FIELD(NTFSAuthor, kTextKind, kWords, true),
    VREL_FIELD(NTFSKeywords, kTextKind, kWords, false),
    VREL_FIELD(NTFSComments, kTextKind, kWords, false),
    VREL_FIELD(MusicTitle, kTextKind, kWords, false),
    VREL_FIELD(MusicArtist, kTextKind, kWords, true),
    VREL_FIELD(MusicAlbum, kTextKind, kWords, true),
    VREL_FIELD(MusicGenre, kTextKind, kWords, true),
    VREL_FIELD(MusicDuration, kIntegerKind, 0x1, false),
    VREL_FIELD(PictureWidth, kIntegerKind, 0x1, false),
    VREL_FIELD(PictureHeight, kIntegerKind, 0x1, false),
    VREL_FIELD(PictureDate, kDateKind, 0x1, true),
    VREL_FIELD(PictureDescription, kTextKind, kWords, false),
    VREL_FIELD(PictureComment, kTextKind, kWords, false),
    VREL_FIELD(PictureArtist, kTextKind, kWords, false),
    VREL_FIELD(VideoWidth, kIntegerKind, 0x1, false),
    VREL_FIELD(VideoHeight, kIntegerKind, 0x1, false),
    VREL_FIELD(VideoDuration, kIntegerKind, 0x1, false),
    VREL_FIELD(VideoTitle, kTextKind, kWords, false),
    VREL_FIELD(VideoArtist, kTextKind, kWords, true),
    VREL_FIELD(VideoDescription, kTextKind, 0x1, false),
    VREL_FIELD(FileDate, kDateKind, 0x1, false),
    VREL_FIELD(FileSize, kIntegerKind, 0x1, false),
    VREL_FIELD(FileExtension, kTextKind, 0x50001, false),
    VREL_FIELD(FileName, kTextKind, 0x50001, false),
    VREL_FIELD(FileIndexedContent, kIntegerKind, 0x1, false),
    VREL_FIELD(FavoriteHistoryPageTitle, kTextKind, kWords, false),
    VREL_FIELD(FavoriteHistoryURL, kTextKind, kWords, true),
    VREL_FIELD(FavoriteHistoryVisitedDate, kDateKind, 0x1, false),
    VREL_FIELD(EmailType, kIntegerKind, 0x1, false),
    VREL_FIELD(EmailFrom, kTextKind, kWords, true),
    VREL_FIELD(EmailTo, kTextKind, kWords, true),
    VREL_FIELD(EmailSubject, kTextKind, kWords, true),
    VREL_FIELD(EmailDateSent, kDateKind, 0x1, false),
    VREL_FIELD(EmailImportance, kIntegerKind, 0x1, true),
    VREL_FIELD(EmailSentFromProfile, kIntegerKind, 0x1, false),
    VREL_FIELD(EmailIsAttachment, kIntegerKind, 0x1, false),
    VREL_FIELD(EmailAttachExt, kTextKind, 0x1, false),
    VREL_FIELD(EmailIsMessage, kIntegerKind, 0x1, true),
    VREL_FIELD(EmailDateReceived, kDateKind, 0x1, true),
    VREL_FIELD(EmailStoreID, kTextKind, 0x1, false),
    VREL_FIELD(EmailOffline, kIntegerKind, 0x1, false),
    VREL_FIELD(EmailHasAttachments, kIntegerKind, 0x1, false),
    VREL_FIELD(EmailFlag, kIntegerKind, 0x1, false),
    VREL_FIELD(EmailDate, kDateKind, 0x1, false),
    VREL_FIELD(EmailOEIdentity, kTextKind, 0x20001, false),
    VREL_FIELD(ContactType, kIntegerKind, 0x1, false),
    VREL_FIELD(ContactName, kTextKind, kWords, true),
    VREL_FIELD(ContactFullName, kTextKind, kWords, false),
    VREL_FIELD(ContactEmail, kTextKind, kWords, true),
    VREL_FIELD(ContactHomePhone, kTextKind, kWords, false),
    VREL_FIELD(ContactWorkPhone, kTextKind, kWords, false),
    VREL_FIELD(ContactCellPhone, kTextKind, kWords, false),
    VREL_FIELD(ContactSigninName, kTextKind, kWords, false),
    VREL_FIELD(ContactWorkFax, kTextKind, kWords, false),
    VREL_FIELD(ContactWorkWebPage, kTextKind, kWords, false),
    VREL_FIELD(ContactCompanyName, kTextKind, kWords, false),
    VREL_FIELD(ContactWorkCountry, kTextKind, kWords, false),
    VREL_FIELD(ContactWorkCity, kTextKind, kWords, false),
    VREL_FIELD(ContactOfficeLocation, kTextKind, kWords, false),
    VREL_FIELD(ContactWorkPostalCode, kTextKind, kWords, false),
    VREL_FIELD(ContactWorkState, kTextKind, kWords, false),
    VREL_FIELD(ContactWorkStreetAddress, kTextKind, kWords, false),
    VREL_FIELD(ContactJobTitle, kTextKind, kWords, false),
    VREL_FIELD(ContactHomeFax, kTextKind, kWords, false),
    VREL_FIELD(ContactHomeWebPage, kTextKind, kWords, false),
    VREL_FIELD(ContactHomeCountry, kTextKind, kWords, false),
    VREL_FIELD(ContactHomeState, kTextKind, kWords, false),
    VREL_FIELD(ContactHomePostalCode, kTextKind, kWords, false),
    VREL_FIELD(ContactHomeCity, kTextKind, kWords, false),
    VREL_FIELD(ContactHomeStreetAddress, kTextKind, kWords, false),
    VREL_FIELD(ContactEmail2, kTextKind, kWords, false),
    VREL_FIELD(ContactEmail3, kTextKind, kWords, false),
    VREL_FIELD(ContactStoreID, kTextKind, 0x1, false),
    VREL_FIELD(ContactWorkDisplayAddress, kTextKind, 0x1, false),
    VREL_FIELD(ContactHomeDisplayAddress, kTextKind, 0x1, false),
};

#undef VREL_FIELD

static_assert(sizeof(kSchema) / sizeof(kSchema[0]) == 80);

}  // namespace

const FieldSchemaRow* FieldSchemaRows(std::size_t& count) {
    count = sizeof(kSchema) / sizeof(kSchema[0]);
    return kSchema;
}

std::unique_ptr<TDesktopIndexCustomFieldsDefinitionsList> CreateFieldSchema() {
    // Built once, row by row (each add keeps its lists sorted), and copied for every opening.
    static const TDesktopIndexCustomFieldsDefinitionsList schema = [] {
        TDesktopIndexCustomFieldsDefinitionsList built;
        built.SetFlags(kWords);
        for (const FieldSchemaRow& row : kSchema) {
            built.AddDefinition(row.id, row.name, row.kind, row.flags, true, true, row.fast);
        }
        return built;
    }();
    return std::make_unique<TDesktopIndexCustomFieldsDefinitionsList>(schema);
}

}  // namespace IndexEngine
