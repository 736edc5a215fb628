user_pref("mail.account.account1.server", "server1");
user_pref("mail.accountmanager.accounts", "account1");
user_pref("mail.accountmanager.localfoldersserver", "server1");
user_pref("mail.provider.suppress_dialog_on_startup", true);
user_pref("mail.rights.version", 1);
user_pref("mail.server.server1.directory-rel", "[ProfD]Mail/Local Folders");
user_pref("mail.server.server1.hostname", "Local Folders");
user_pref("mail.server.server1.name", "Local Folders");
user_pref("mail.server.server1.nextFilterTime", 10);
user_pref("mail.server.server1.storeContractID", "@mozilla.org/msgstore/berkeleystore;1");
user_pref("mail.server.server1.type", "none");
user_pref("mail.server.server1.userName", "nobody");
user_pref("mail.ui-rdf.version", 61);

--panacea--
// <!-- <mdb:mork:z v="1.4"/> -->
< <(a=c)> // (f=iso-8859-1)
  (80=ns:msg:db:row:scope:msgs:all)(81=subject)(82=sender)
  (83=ns:msg:db:table:kind:msgs)(84=flags)(85=message-id)
  (86=ns:msg:db:row:scope:dbfolderinfo:all)(87=folderName)(88=close\)paren)>

<(90=Hello \) world)(91=alice@example.org)(92=$41B$43)(93=second subject)
  (94=1)(95=line one\
continued)>

{1:^80 {(k^83:c)(s=9)}
  [1(^81^90)(^82^91)(^84=1)]
  [2(^81^93)(^82=bob@example.org)(^85=<id2@example.org>)]
  [3(^81=literal \) text)(^82^92)(^85^95)(^84^9F)]}

{2:^86 {(k^83:c)(s=9)} [1(^87=Inbox)]}

@$${3{@
{3:^80 {(k^83:c)(s=9)} 1 2}
@$$}3}@

{4:^80 {(k^83:c)(s=9)[5(^81=written in the header)]} 5}

[2:^80(^84=10)(^81=updated)]
