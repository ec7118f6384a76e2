#pragma once
// CAboutDlg: the about box of the main window. Program and firmware versions,
// the maker, the project's web link, "System Info" and "Help".

#include <QDialog>
#include <functional>

class CLanguage;
class FileOpener;
struct _tagSTRUCT_SETTINGS;

// The controls of the about box by their dialog-template ids.
namespace about_box {
enum Control : int {
    kOk = 1,
    kDescription = 1163,
    kMaker = 1164,
    kBanner = 1165,
    kTitle = 1166,
    kFirmwareVersions = 1167,
    kHelp = 1168,
    kLink = 1169,
    kSystemInfo = 1170,
    kLeftEmblem = 1171,
    kRightEmblem = 1172,
    kProgramVersion = 1173,
    kAuthor = 1174,
};
} // namespace about_box

class CAboutDlg : public QDialog
{
    Q_OBJECT
public:
    // `help` is the application's help command; the web link is opened
    // through `opener`.
    CAboutDlg(const _tagSTRUCT_SETTINGS& settings, const CLanguage& language, FileOpener& opener,
              std::function<void()> help, QWidget* parent = nullptr);

    // The web address of the link text (the part between <a> and </a>);
    // empty when the text has no link.
    static QString linkAddress(const QString& text);

    void OnSystemInfo();
    void OnHelp();
    void OnLink(const QString& address);

private:
    const CLanguage& m_language;
    FileOpener& m_opener;
    std::function<void()> m_help;
};
