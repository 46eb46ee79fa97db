// The installer's own texts (Windows-1250): the dialogs' titles, buttons and
// statics, the string resources of its boxes and the reports of failures.
#pragma once

namespace pelam_setup {

// Same text as kString2, which checkFolder uses as the caption of its boxes; changing this one
// does not change that caption.
inline constexpr const char* kTitle =
    "Instalace programu Velbrana 2005";
// The title of the uninstallation's window and dialogs.
inline constexpr const char* kUninstallTitle =
    "Odinstalace programu Velbrana 2005";
// A hex escape takes in every hex digit that follows it, so each escape here is followed by a
// character that is not a hex digit, or ends the literal.
inline constexpr const char* kNext =
    "Dal\x9A\xED >>";
inline constexpr const char* kCancel =
    "Zru\x9A";
inline constexpr const char* kBrowse =
    "Proch\xE1zet";
inline constexpr const char* kEnd =
    "Konec";
inline constexpr const char* kWelcome =
    "V\xEDt\xE1 v\xE1s instala\xE8n\xED program aplikace Velbrana 2005 (JOV 2005)";
// The literal is broken after the escape because 'e' is a hex digit: joined, "\xF8e" would read as
// one escape, too large for a char.
inline constexpr const char* kChooseDir =
    "Vyberte pros\xEDm adres\xE1\xF8, do kter\xE9ho bude program Velbrana 2005 instalov\xE1n Pokud jste spokojeni se standardn\xEDm adres\xE1\xF8" "em, stiskn\xECte tla\xE8\xEDtko Dal\x9A\xED nebo kl\xE1vesu Enter.";
// Split for the same reason: an 'e' right after the escape would join it.
inline constexpr const char* kDesktopShortcut =
    "Um\xEDstit z\xE1stupce na pracovn\xED plo\x9A" "e";
// Split so that the escape does not take in the following 'e'.
inline constexpr const char* kChangeDatabase =
    "Zm\xECnit um\xEDst\xECn\xED datab\xE1ze proband\xF9 (nedoporu\xE8" "eno)";
// Each split here keeps an 'e' out of the escape before it.
inline constexpr const char* kForAllUsers =
    "Instalovat pro v\x9A" "echny u\x9Eivatele tohoto po\xE8\xEDta\xE8" "e";
inline constexpr const char* kEulaHeading =
    "Podm\xEDnky pou\x9Eit\xED programu Velbrana 2005:";
inline constexpr const char* kAgree =
    "Souhlas\xEDm s t\xECmito podm\xEDnkami ";
// Each split here keeps an 'e' out of the escape before it.
inline constexpr const char* kCopying =
    "Instala\xE8n\xED program kop\xEDruje do va\x9A" "eho po\xE8\xEDta\xE8" "e soubory programu Velbrana 2005.";
inline constexpr const char* kCopiedFile =
    "Kop\xEDrovan\xFD soubor";
inline constexpr const char* kProgress =
    "Pokrok instalace";
// The inner quotes are escaped and stay part of the text.
inline constexpr const char* kCopyDone =
    "Instalace ukon\xE8" "ena: stiskn\xECte tla\xE8\xEDtko \"Dal\x9A\xED>>>\"...";
// Split so that the escape does not take in the following 'e'.
inline constexpr const char* kFinished =
    "Instalace programu Velbrana 2005 byla \xFAsp\xEC\x9An\xEC dokon\xE8" "ena.";
inline constexpr const char* kRunProgram =
    "Spustit program Velbrana";
inline constexpr const char* kRunProgramYear =
    "2005";
inline constexpr const char* kAllowUpdates =
    "Povolit automatick\xE9 aktualizace pomoc\xED internetu";
// Each split here keeps an 'e' out of the escape before it.
inline constexpr const char* kUninstallAsk =
    "P\xF8" "ejete si odstranit program Velbrana 2005 z va\x9A" "eho po\xE8\xEDta\xE8" "e? Data pacient\xF9 z\xF9stanou zachov\xE1na.";
inline constexpr const char* kUninstallButton =
    "&Odstra\xF2 program! >>";
inline constexpr const char* kUninstalled =
    "Program Velbrana 2005 byl \xFAsp\xEC\x9An\xEC odstran\xECn z va\x9A" "eho po\xE8\xEDta\xE8" "e. Data proband\xF9 byla v\x9A" "ak zachov\xE1na.";
inline constexpr const char* kAbortTitle =
    "Ukon\xE8" "en\xED instalace";
inline constexpr const char* kYes =
    "ANO";
inline constexpr const char* kNo =
    "NE";
// Each split here keeps an 'e' out of the escape before it.
inline constexpr const char* kAbortAsk =
    "P\xF8" "ejete si p\xF8" "eru\x9Ait instalaci programu Velbrana 2005?";
inline constexpr const char* kDatabaseIntro =
    "M\xF9\x9E" "ete zm\xECnit um\xEDst\xECn\xED souboru, ve kter\xE9m budou ulo\x9E" "ena data proband\xF9. Toto nastaven\xED je pouze pro pokro\xE8il\xE9 u\x9Eivatele.";
inline constexpr const char* kDatabaseChoose =
    "Zvolte pros\xEDm soubor, ve kter\xE9m budou um\xEDst\xECna data proband\xF9:";
inline constexpr const char* kRestoreDefault =
    "Vra\x9D standardn\xED nastaven\xED";
inline constexpr const char* kRestoreHint =
    "Pokud si nejste jisti, klikn\xECte na tla\xE8\xEDtko \"Vra\x9D standardn\xED nastaven\xED\".";
inline constexpr const char* kAlreadyInstalled =
    "Zd\xE1 se, \x9E" "e Velbrana 2005 je na tomto po\xE8\xEDta\xE8i ji\x9E instalov\xE1no.";
inline constexpr const char* kString1 =
    "Vyberte adres\xE1\xF8 pro instalaci ";
// Caption of both of checkFolder's boxes.
inline constexpr const char* kString2 =
    "Instalace programu Velbrana 2005";
// checkFolder asks this when the chosen folder is missing. Yes makes the folder with its parents.
// No, which is also the answer the box offers first, keeps the folder page.
inline constexpr const char* kString3 =
    "Vybran\xFD adres\xE1\xF8 neexistuje. P\xF8" "ejete si jej vytvo\xF8it?";
inline constexpr const char* kString4 =
    "Vyberte um\xEDst\xECn\xED souboru s daty proband\xF9";
// checkFolder shows this with the error icon when the folder takes no test file. No is the answer
// the box offers first and keeps the page; Yes ends the installer.
inline constexpr const char* kString5 =
    "Nen\xED mo\x9En\xE9 vytvo\xF8it instala\xE8n\xED adres\xE1\xF8. Instalace nem\xF9\x9E" "e pokra\xE8ovat, pokud nevyberete adres\xE1\xF8, do kter\xE9ho m\xF9\x9E" "ete (a m\xE1te opr\xE1vn\xECn\xED) program instalovat. P\xF8" "ejete si ukon\xE8it instala\xE8n\xED program?";
inline constexpr const char* kInstallFailed =
    "Instalace se nezda\xF8ila, program nebyl instalov\xE1n. Chyby:";
inline constexpr const char* kUninstallFailed =
    "N\xECkter\xE9 soubory programu se nepoda\xF8ilo odstranit:";

}  // namespace pelam_setup
