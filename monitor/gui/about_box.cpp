/*
 * Builds the about box from the string table and the settings. Each control gets an object name of
 * the form "ctl" followed by its dialog-template id. The link text's <a>…</a> part becomes a
 * clickable link only when linkAddress() finds an address in it. The three buttons and the link
 * call the slots below, which hand their work to the help callback, to the file opener, or to a
 * system-info window.
 */
#include "monitor/gui/about_box.h"

#include "foundation/gui/window_colours.h"
#include "foundation/text_ids.h"

#include "foundation/file_opener.h"
#include "foundation/language.h"
#include "foundation/settings_record.h"
#include "foundation/system_facts.h"
#include "monitor/gui/system_info_window.h"
#include "monitor/monitor_text.h"
#include "widgets/picture_catalog.h"
#include "widgets/xicon.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

using namespace about_box;

namespace {

// The program's version and the firmware versions it supports.
constexpr int kVersionMajor = 1;
constexpr int kVersionMinor = 1;
constexpr int kFirstFirmware = 1;
constexpr int kLastFirmware = 10;

constexpr int kEmblemSize = 48;
constexpr int kTitlePoints = 14;

// Turns each "\r\n" of a table text into "\n", so the label breaks its lines on single newlines.
QString plain(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

QLabel* label(QWidget* parent, int id, const QString& text)
{
    auto* l = new QLabel(text, parent);
    // Names the control after its template id; for example, kTitle gives "ctl1166".
    l->setObjectName(QStringLiteral("ctl%1").arg(id));
    return l;
}

QPushButton* button(QWidget* parent, int id, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QStringLiteral("ctl%1").arg(id));
    // Without auto-default, a focused button does not take over Enter, which stays with the OK
    // button made default below.
    b->setAutoDefault(false);
    return b;
}

CXIcon* emblem(QWidget* parent, int id)
{
    auto* icon = new CXIcon(parent);
    icon->setObjectName(QStringLiteral("ctl%1").arg(id));
    icon->SetIcons({pictures::kAboutEmblem, kEmblemSize, kEmblemSize});
    icon->setFixedSize(kEmblemSize, kEmblemSize);
    return icon;
}

} // namespace

CAboutDlg::CAboutDlg(const _tagSTRUCT_SETTINGS& settings, const CLanguage& language,
                     FileOpener& opener, std::function<void()> help, QWidget* parent)
    : QDialog(parent), m_language(language), m_opener(opener), m_help(std::move(help))
{
    setObjectName(QStringLiteral("aboutBox"));
    setWindowTitle(language.text(text_id::kAbout));
    // The settings' background and text colours are painted only when nStyle is not 0; otherwise
    // the dialog keeps its normal palette.
    if (settings.nStyle != 0) {
        window_colours::paint(this, settings.crBackground, settings.crText);
        // The web link reads in the text colour too.
        QPalette pal = palette();
        pal.setColor(QPalette::Link, window_colours::fromColorRef(settings.crText));
        setPalette(pal);
    }

    auto* banner = label(this, kBanner, {});
    // The banner bitmap is picked for this widget's device pixel ratio.
    banner->setPixmap(pictures::bitmap(pictures::kAboutBanner, devicePixelRatioF()));
    banner->setAlignment(Qt::AlignTop);

    auto* title = label(this, kTitle, language.text(text_id::kAboutTitle));
    QFont titleFont = font();
    titleFont.setPointSize(kTitlePoints);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);

    auto* program = label(
        this, kProgramVersion,
        formatTableText(language.text(text_id::kProgramVersion), kVersionMajor, kVersionMinor));
    auto* firmware = label(
        this, kFirmwareVersions,
        formatTableText(language.text(text_id::kFirmwareRange), kFirstFirmware, kLastFirmware));
    auto* description =
        label(this, kDescription, plain(language.text(text_id::kProgramDescription)));
    auto* maker = label(this, kMaker, language.text(text_id::kCopyright));
    auto* author = label(this, kAuthor, language.text(text_id::kAuthor));

    // The link text marks its address with <a>...</a>.
    const QString linkText = language.text(text_id::kProjectLink);
    const QString address = linkAddress(linkText);
    auto* link = label(this, kLink, {});
    // With no address, the text is shown as it stands and no link handler is connected.
    if (address.isEmpty()) {
        link->setText(linkText);
    } else {
        // Escapes first and then turns only the escaped <a> and </a> back into tags, so any other
        // markup in the table text is shown literally. The address is escaped too, so a quote in
        // it cannot end the href attribute.
        QString html = linkText.toHtmlEscaped();
        html.replace(QStringLiteral("&lt;a&gt;"),
                     QStringLiteral("<a href=\"%1\">").arg(address.toHtmlEscaped()));
        html.replace(QStringLiteral("&lt;/a&gt;"), QStringLiteral("</a>"));
        link->setTextFormat(Qt::RichText);
        link->setText(html);
        link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        // The label passes the href, which is the trimmed address, to OnLink().
        connect(link, &QLabel::linkActivated, this, &CAboutDlg::OnLink);
    }

    auto* systemInfo = button(this, kSystemInfo, language.text(text_id::kSystemInfo));
    auto* helpButton = button(this, kHelp, language.text(text_id::kHelp));
    auto* ok = button(this, kOk, language.text(text_id::kOk));
    ok->setDefault(true);
    connect(systemInfo, &QPushButton::clicked, this, &CAboutDlg::OnSystemInfo);
    connect(helpButton, &QPushButton::clicked, this, &CAboutDlg::OnHelp);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* heading = new QHBoxLayout;
    heading->addWidget(emblem(this, kLeftEmblem));
    heading->addWidget(title, 1);
    heading->addWidget(emblem(this, kRightEmblem));

    auto* makerLine = new QHBoxLayout;
    makerLine->addWidget(maker);
    makerLine->addStretch(1);
    makerLine->addWidget(author);

    auto* text = new QVBoxLayout;
    text->addLayout(heading);
    text->addWidget(program, 0, Qt::AlignHCenter);
    text->addWidget(firmware, 0, Qt::AlignHCenter);
    text->addSpacing(12);
    text->addWidget(description);
    text->addStretch(1);
    text->addLayout(makerLine);
    text->addWidget(link);

    auto* body = new QHBoxLayout;
    body->addWidget(banner);
    body->addSpacing(8);
    body->addLayout(text, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(systemInfo);
    buttons->addWidget(helpButton);
    buttons->addStretch(1);
    buttons->addWidget(ok);

    auto* all = new QVBoxLayout(this);
    all->addLayout(body);
    all->addSpacing(8);
    all->addLayout(buttons);
    // The dialog takes the size of its layout and cannot be resized.
    all->setSizeConstraint(QLayout::SetFixedSize);
}

QString CAboutDlg::linkAddress(const QString& text)
{
    const qsizetype open = text.indexOf(QLatin1String("<a>"));
    const qsizetype close = text.indexOf(QLatin1String("</a>"));
    // Rejects a text with no closing tag, or one whose "</a>" comes before or inside "<a>". For
    // "Go <a>x</a>", open is 3 and close is 7, so mid(6, 1) gives "x". "<a></a>" yields an empty
    // address.
    if (open < 0 || close < open + 3)
        return {};
    return text.mid(open + 3, close - open - 3).trimmed();
}

void CAboutDlg::OnSystemInfo()
{
    // A window of its own, not modal, parented to the about box and deleted when it is closed.
    // Each click opens another one.
    auto* info = new SystemInfoWindow(m_language, systemFacts(m_language), this);
    info->setAttribute(Qt::WA_DeleteOnClose);
    info->show();
}

void CAboutDlg::OnHelp()
{
    // An empty help callback makes the button do nothing.
    if (m_help)
        m_help();
}

void CAboutDlg::OnLink(const QString& address)
{
    m_opener.open(address);
}
