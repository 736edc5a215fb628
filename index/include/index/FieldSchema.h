// The index field schema of the program: the 80 custom fields that crawlers fill and search
// frames query, with a named constant for each field's name and id. The ids, kinds and flags are
// part of the index's on-disk format and never change.
// Thread-safe: constant data; CreateFieldSchema builds a new list on every call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "index/CustomFields.h"

namespace IndexEngine {

// One field of the schema.
struct FieldSchemaRow {
    // The documents database packs this id into the low 24 bits of a field table entry, so an id
    // has to stay within 0 to 16777215. Entries are sorted by it, which lets a reader search a
    // table instead of scanning it.
    std::int32_t id;
    // A bare pointer that owns nothing: the text it points to has to outlive every copy of the
    // row, as a string literal or one of the FieldNames arrays does.
    const char* name;
    // One byte wide, like the kind in bits 24-31 of a stored field entry. There it decides how the
    // entry's remaining 8 bytes are read: as a text's length and offset, an integer, or a double
    // for a date.
    std::uint8_t kind;  // kTextKind, kIntegerKind or kDateKind
    // A bit mask. For example, kFieldSchemaWordFlags, 0xC0001, has bits 0, 18 and 19 set, so test
    // single bits with & and not the whole value with ==.
    std::uint32_t flags;
    // Fast and slow values lie in different files of the documents database: fast tables in .dfd
    // with UTF-16LE text, slow ones in .dsd with UTF-8 text. A changed flag would therefore not
    // match documents already stored.
    bool fast;  // kept in the fast-access table
};

// Words with positions and short prefixes: the list flags and the flags of the word fields.
constexpr std::uint32_t kFieldSchemaWordFlags = 0xC0001;

// The fields' ids ("Fields::kFileName" is 4003) and names ("FieldNames::kFileName" is
// "FileName").
namespace Fields {
// Zero is a real field id, so "no field" cannot be tested by comparing an id with 0.
constexpr std::int32_t kDisplayFolder = 0;
constexpr std::int32_t kTopic = 1;
constexpr std::int32_t kDocLocation = 2;
// Id 3 is not assigned, so an id is not a row number: this field is the fourth row, at index 3,
// but has id 4.
constexpr std::int32_t kNTFSTitle = 4;
constexpr std::int32_t kNTFSSubject = 5;
constexpr std::int32_t kNTFSAuthor = 6;
constexpr std::int32_t kNTFSKeywords = 7;
constexpr std::int32_t kNTFSComments = 8;
// From here each group starts at its own multiple of 1000, so id / 1000 tells the group: 1004 /
// 1000 is 1 for music, 6015 / 1000 is 6 for email. The ids below 1000 hold both the NTFS fields
// and three others.
constexpr std::int32_t kMusicTitle = 1000;
constexpr std::int32_t kMusicArtist = 1001;
constexpr std::int32_t kMusicAlbum = 1002;
constexpr std::int32_t kMusicGenre = 1003;
constexpr std::int32_t kMusicDuration = 1004;
constexpr std::int32_t kPictureWidth = 2000;
constexpr std::int32_t kPictureHeight = 2001;
constexpr std::int32_t kPictureDate = 2002;
constexpr std::int32_t kPictureDescription = 2003;
constexpr std::int32_t kPictureComment = 2004;
constexpr std::int32_t kPictureArtist = 2005;
constexpr std::int32_t kVideoWidth = 3000;
constexpr std::int32_t kVideoHeight = 3001;
// Separate from kMusicDuration (1004): a query on one duration id does not cover the other. The
// same holds for the widths and heights of pictures and videos.
constexpr std::int32_t kVideoDuration = 3002;
constexpr std::int32_t kVideoTitle = 3003;
constexpr std::int32_t kVideoArtist = 3004;
constexpr std::int32_t kVideoDescription = 3005;
constexpr std::int32_t kFileDate = 4000;
constexpr std::int32_t kFileSize = 4001;
constexpr std::int32_t kFileExtension = 4002;
constexpr std::int32_t kFileName = 4003;
constexpr std::int32_t kFileIndexedContent = 4004;
constexpr std::int32_t kFavoriteHistoryPageTitle = 5000;
constexpr std::int32_t kFavoriteHistoryURL = 5001;
constexpr std::int32_t kFavoriteHistoryVisitedDate = 5002;
constexpr std::int32_t kEmailType = 6000;
constexpr std::int32_t kEmailFrom = 6001;
constexpr std::int32_t kEmailTo = 6002;
constexpr std::int32_t kEmailSubject = 6003;
constexpr std::int32_t kEmailDateSent = 6004;
constexpr std::int32_t kEmailImportance = 6005;
constexpr std::int32_t kEmailSentFromProfile = 6006;
constexpr std::int32_t kEmailIsAttachment = 6007;
constexpr std::int32_t kEmailAttachExt = 6008;
constexpr std::int32_t kEmailIsMessage = 6009;
constexpr std::int32_t kEmailDateReceived = 6010;
constexpr std::int32_t kEmailStoreID = 6011;
constexpr std::int32_t kEmailOffline = 6012;
constexpr std::int32_t kEmailHasAttachments = 6013;
constexpr std::int32_t kEmailFlag = 6014;
// Sent (6004), received (6010) and this date are three fields with ids that are not adjacent, so a
// caller has to pick the one it means.
constexpr std::int32_t kEmailDate = 6015;
constexpr std::int32_t kEmailOEIdentity = 6016;
constexpr std::int32_t kContactType = 7000;
constexpr std::int32_t kContactName = 7001;
constexpr std::int32_t kContactFullName = 7002;
// The further addresses are kContactEmail2 (7025) and kContactEmail3 (7026), not the next ids:
// counting up from 7003 would reach the home and work phones.
constexpr std::int32_t kContactEmail = 7003;
constexpr std::int32_t kContactHomePhone = 7004;
constexpr std::int32_t kContactWorkPhone = 7005;
constexpr std::int32_t kContactCellPhone = 7006;
constexpr std::int32_t kContactSigninName = 7007;
constexpr std::int32_t kContactWorkFax = 7008;
constexpr std::int32_t kContactWorkWebPage = 7009;
constexpr std::int32_t kContactCompanyName = 7010;
constexpr std::int32_t kContactWorkCountry = 7011;
constexpr std::int32_t kContactWorkCity = 7012;
constexpr std::int32_t kContactOfficeLocation = 7013;
constexpr std::int32_t kContactWorkPostalCode = 7014;
constexpr std::int32_t kContactWorkState = 7015;
constexpr std::int32_t kContactWorkStreetAddress = 7016;
constexpr std::int32_t kContactJobTitle = 7017;
constexpr std::int32_t kContactHomeFax = 7018;
constexpr std::int32_t kContactHomeWebPage = 7019;
// The home address ids do not follow the order of the work ones, so no fixed offset maps one to
// the other: kContactWorkCountry + 1 is the work city, while kContactHomeCountry + 1 is the home
// state.
constexpr std::int32_t kContactHomeCountry = 7020;
constexpr std::int32_t kContactHomeState = 7021;
constexpr std::int32_t kContactHomePostalCode = 7022;
constexpr std::int32_t kContactHomeCity = 7023;
constexpr std::int32_t kContactHomeStreetAddress = 7024;
constexpr std::int32_t kContactEmail2 = 7025;
constexpr std::int32_t kContactEmail3 = 7026;
constexpr std::int32_t kContactStoreID = 7027;
constexpr std::int32_t kContactWorkDisplayAddress = 7028;
// The highest id, far below the 24-bit limit of a stored entry.
constexpr std::int32_t kContactHomeDisplayAddress = 7029;
}  // namespace Fields

namespace FieldNames {
// Each name is an array, so sizeof counts the ending zero: 14 for these 13 letters. Constants in a
// header have internal linkage, so every source file gets its own array; compare names by their
// text, not by address.
constexpr const char kDisplayFolder[] = "DisplayFolder";
// The same identifier exists in Fields as a number. With using directives for both namespaces an
// unqualified kTopic is ambiguous, so keep the qualifier.
constexpr const char kTopic[] = "Topic";
constexpr const char kDocLocation[] = "DocLocation";
// The group prefix keeps names unique: there is also a MusicTitle and a VideoTitle.
constexpr const char kNTFSTitle[] = "NTFSTitle";
constexpr const char kNTFSSubject[] = "NTFSSubject";
constexpr const char kNTFSAuthor[] = "NTFSAuthor";
constexpr const char kNTFSKeywords[] = "NTFSKeywords";
constexpr const char kNTFSComments[] = "NTFSComments";
constexpr const char kMusicTitle[] = "MusicTitle";
constexpr const char kMusicArtist[] = "MusicArtist";
constexpr const char kMusicAlbum[] = "MusicAlbum";
constexpr const char kMusicGenre[] = "MusicGenre";
constexpr const char kMusicDuration[] = "MusicDuration";
constexpr const char kPictureWidth[] = "PictureWidth";
constexpr const char kPictureHeight[] = "PictureHeight";
constexpr const char kPictureDate[] = "PictureDate";
constexpr const char kPictureDescription[] = "PictureDescription";
constexpr const char kPictureComment[] = "PictureComment";
constexpr const char kPictureArtist[] = "PictureArtist";
constexpr const char kVideoWidth[] = "VideoWidth";
constexpr const char kVideoHeight[] = "VideoHeight";
constexpr const char kVideoDuration[] = "VideoDuration";
constexpr const char kVideoTitle[] = "VideoTitle";
constexpr const char kVideoArtist[] = "VideoArtist";
constexpr const char kVideoDescription[] = "VideoDescription";
constexpr const char kFileDate[] = "FileDate";
constexpr const char kFileSize[] = "FileSize";
constexpr const char kFileExtension[] = "FileExtension";
constexpr const char kFileName[] = "FileName";
constexpr const char kFileIndexedContent[] = "FileIndexedContent";
constexpr const char kFavoriteHistoryPageTitle[] = "FavoriteHistoryPageTitle";
constexpr const char kFavoriteHistoryURL[] = "FavoriteHistoryURL";
constexpr const char kFavoriteHistoryVisitedDate[] = "FavoriteHistoryVisitedDate";
constexpr const char kEmailType[] = "EmailType";
constexpr const char kEmailFrom[] = "EmailFrom";
constexpr const char kEmailTo[] = "EmailTo";
constexpr const char kEmailSubject[] = "EmailSubject";
constexpr const char kEmailDateSent[] = "EmailDateSent";
constexpr const char kEmailImportance[] = "EmailImportance";
constexpr const char kEmailSentFromProfile[] = "EmailSentFromProfile";
constexpr const char kEmailIsAttachment[] = "EmailIsAttachment";
constexpr const char kEmailAttachExt[] = "EmailAttachExt";
constexpr const char kEmailIsMessage[] = "EmailIsMessage";
constexpr const char kEmailDateReceived[] = "EmailDateReceived";
constexpr const char kEmailStoreID[] = "EmailStoreID";
constexpr const char kEmailOffline[] = "EmailOffline";
constexpr const char kEmailHasAttachments[] = "EmailHasAttachments";
constexpr const char kEmailFlag[] = "EmailFlag";
// This is also the beginning of EmailDateSent and EmailDateReceived, so a lookup has to compare
// whole names, not prefixes.
constexpr const char kEmailDate[] = "EmailDate";
constexpr const char kEmailOEIdentity[] = "EmailOEIdentity";
constexpr const char kContactType[] = "ContactType";
constexpr const char kContactName[] = "ContactName";
constexpr const char kContactFullName[] = "ContactFullName";
// Also the beginning of ContactEmail2 and ContactEmail3; a prefix comparison would confuse the
// three.
constexpr const char kContactEmail[] = "ContactEmail";
constexpr const char kContactHomePhone[] = "ContactHomePhone";
constexpr const char kContactWorkPhone[] = "ContactWorkPhone";
constexpr const char kContactCellPhone[] = "ContactCellPhone";
constexpr const char kContactSigninName[] = "ContactSigninName";
constexpr const char kContactWorkFax[] = "ContactWorkFax";
constexpr const char kContactWorkWebPage[] = "ContactWorkWebPage";
constexpr const char kContactCompanyName[] = "ContactCompanyName";
constexpr const char kContactWorkCountry[] = "ContactWorkCountry";
constexpr const char kContactWorkCity[] = "ContactWorkCity";
constexpr const char kContactOfficeLocation[] = "ContactOfficeLocation";
constexpr const char kContactWorkPostalCode[] = "ContactWorkPostalCode";
constexpr const char kContactWorkState[] = "ContactWorkState";
constexpr const char kContactWorkStreetAddress[] = "ContactWorkStreetAddress";
constexpr const char kContactJobTitle[] = "ContactJobTitle";
constexpr const char kContactHomeFax[] = "ContactHomeFax";
constexpr const char kContactHomeWebPage[] = "ContactHomeWebPage";
constexpr const char kContactHomeCountry[] = "ContactHomeCountry";
constexpr const char kContactHomeState[] = "ContactHomeState";
constexpr const char kContactHomePostalCode[] = "ContactHomePostalCode";
constexpr const char kContactHomeCity[] = "ContactHomeCity";
constexpr const char kContactHomeStreetAddress[] = "ContactHomeStreetAddress";
constexpr const char kContactEmail2[] = "ContactEmail2";
constexpr const char kContactEmail3[] = "ContactEmail3";
constexpr const char kContactStoreID[] = "ContactStoreID";
constexpr const char kContactWorkDisplayAddress[] = "ContactWorkDisplayAddress";
// The names run in the same order as the ids, but only the shared identifier pairs them: a name
// set against the wrong id still compiles.
constexpr const char kContactHomeDisplayAddress[] = "ContactHomeDisplayAddress";
}  // namespace FieldNames

// The 80 rows in id order.
const FieldSchemaRow* FieldSchemaRows(std::size_t& count);

// The 80 fields, all indexed and stored, with the list flags kFieldSchemaWordFlags.
std::unique_ptr<TDesktopIndexCustomFieldsDefinitionsList> CreateFieldSchema();

}  // namespace IndexEngine
