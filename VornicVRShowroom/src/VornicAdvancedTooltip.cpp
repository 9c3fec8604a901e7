/*
 * Shows one rich popup at a time for a named object and hides it again by timer. A tool button
 * hands a hover or click to the content mapper, which finds the row whose key list holds the
 * object's name and passes it to the popup's static entry point. That builds the widget, cuts its
 * arrow shape, moves it and shows it. The static m_instance marks the current popup and blocks
 * another until it is hidden. The mapper's flag and table are static too, so
 * enableAdvancedTooltip(true) has to run before a lookup can succeed.
 */
#include "VornicAdvancedTooltip.h"

#include <QAbstractButton>
#include <QAction>
#include <QBitmap>
#include <QCursor>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMovie>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "VornicBranding.h"
#include "VornicMessage.h"
#include "VornicMessageManager.h"

namespace VornicCustomizedUI
{

namespace
{

const char* const kLeftArrow = ":/CVornicTessary/Resources/tooltips/icons/dark/arrow_left.png";
const char* const kRightArrow = ":/CVornicTessary/Resources/tooltips/icons/dark/arrow_right.png";
// Each mask is laid over the cell that took its arrow's size, so a mask and its arrow picture need
// the same pixel size.
const char* const kLeftArrowMask = ":/CVornicTessary/Resources/tooltips/icons/arrow_left_mask.png";
const char* const kRightArrowMask = ":/CVornicTessary/Resources/tooltips/icons/arrow_right_mask.png";

// Half the size of the screen under the pointer, compared with points as they are.
QPoint ScreenHalves()
{
	// No screen is found when the pointer lies outside all of them, hence the fallback to the
	// primary one. A 1920 x 1080 screen gives (960, 540); with no screen at all the result is (0,
	// 0).
	QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
	if (!screen)
		screen = QGuiApplication::primaryScreen();
	if (!screen)
		return QPoint(0, 0);
	return QPoint(screen->geometry().width() / 2, screen->geometry().height() / 2);
}

} // namespace

const QString& SAdvancedTooltipContentInfo::SourceIdentifier()
{
	static const QString identifier = QStringLiteral("?utm_source=Tessary&utm_medium=Tooltips&utm_campaign=Tooltips");
	return identifier;
}

void SAdvancedTooltipContentInfo::ConcatenateSourceIdentifierStringToURL(QString& url) const
{
	// A query has to stand before the fragment, or a browser takes it as part of the fragment. For
	// "a.html#top" the hash is at 6: left(6) gives "a.html", the query follows, and mid(6) puts
	// "#top" back with its sign.
	const qsizetype hash = url.lastIndexOf('#');
	if (hash < 0)
		url += SourceIdentifier();
	else
		url = url.left(hash) + SourceIdentifier() + url.mid(hash);
}

SAdvancedTooltipContentInfo::SAdvancedTooltipContentInfo(const QString& name, const QString& description, const QString& imagePath,
	const QString& documentationLink, const QString& tutorialLink, const QString& youtubeLink, const QString& academyLink,
	const QString& blogLink, const QString& scriptingApiLink, const QString& webpageLink)
	: m_name(name), m_description(description), m_imagePath(imagePath), m_documentationLink(documentationLink),
	  m_tutorialLink(tutorialLink), m_youtubeLink(youtubeLink), m_academyLink(academyLink), m_blogLink(blogLink),
	  m_scriptingApiLink(scriptingApiLink), m_webpageLink(webpageLink)
{
	// Empty links must stay empty, because the tooltip decides by isEmpty() whether to make an
	// icon; a bare query string would count as a link.
	for (QString* link : {&m_documentationLink, &m_tutorialLink, &m_youtubeLink, &m_blogLink, &m_scriptingApiLink, &m_webpageLink})
		if (!link->isEmpty())
			ConcatenateSourceIdentifierStringToURL(*link);
}

// Set by performDisplayingAdvancedTooltip, cleared on hide or destruction. It does not own the
// widget, which deletes itself after hiding.
CVornicTooltipWidget* CVornicTooltipWidget::m_instance = nullptr;

// Builds the whole layout and starts the hide timer, but neither registers the widget in
// m_instance nor shows it; performDisplayingAdvancedTooltip does both. The content is only read
// during construction, so it need not outlive this call.
CVornicTooltipWidget::CVornicTooltipWidget(const SAdvancedTooltipContentInfo& content, const QString& shortcut, QWidget* anchor)
	: QWidget(anchor, Qt::Popup)
{
	m_hasLinks = !(content.m_documentationLink.isEmpty() && content.m_tutorialLink.isEmpty() && content.m_youtubeLink.isEmpty() &&
		content.m_academyLink.isEmpty() && content.m_blogLink.isEmpty() && content.m_scriptingApiLink.isEmpty() &&
		content.m_webpageLink.isEmpty());
	m_timer = new QTimer(anchor);
	// With another tooltip registered, this one stays a bare widget whose label and layout
	// pointers are null. The arrow and link methods check for that and return.
	if (m_instance)
		return;

	setObjectName("CVornicTooltipWidget");
	resize(278, 79);
	setMinimumSize(250, 0);
	auto* grid = new QGridLayout(this);
	grid->setObjectName("gridLayoutTop");
	grid->setSpacing(0);
	grid->setContentsMargins(0, 0, 0, 0);
	m_labelLeft = new QLabel(this);
	m_labelLeft->setObjectName("labelLeft");
	// Column 0 and column 2 hold an arrow label each, with the body between them. Both exist until
	// the arrow's side is known; then one is deleted.
	grid->addWidget(m_labelLeft, 0, 0, Qt::AlignRight);
	auto* bodyWidget = new QWidget(this);
	bodyWidget->setObjectName("verticalLayoutBodyWidget");
	m_body = new QVBoxLayout(bodyWidget);
	m_body->setObjectName("verticalLayoutBody");
	m_body->setContentsMargins(0, 0, 0, 0);
	auto* textAndLinks = new QVBoxLayout();
	textAndLinks->setObjectName("verticalLayoutTextAndLinks");
	textAndLinks->setContentsMargins(9, -1, 9, 9);
	auto* header = new QHBoxLayout();
	header->setObjectName("horizontalLayout");
	auto* name = new QLabel(content.m_name, bodyWidget);
	name->setObjectName("labelName");
	name->setStyleSheet("font-weight:600;");
	header->addWidget(name);
	// The expanding spacer takes the spare width and so pushes the shortcut to the right edge.
	header->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
	auto* keys = new QLabel(bodyWidget);
	keys->setObjectName("labelKeyboardShortcut");
	keys->setStyleSheet("font-weight:600;");
	if (!shortcut.isEmpty())
		keys->setText("(" + shortcut + ")");
	header->addWidget(keys);
	textAndLinks->addLayout(header);
	auto* description = new QLabel(bodyWidget);
	description->setObjectName("labelDescription");
	description->setAlignment(Qt::AlignJustify | Qt::AlignVCenter);
	description->setWordWrap(true);
	description->setOpenExternalLinks(true);
	description->setTextFormat(Qt::RichText);
	description->setText(content.m_description);
	textAndLinks->addWidget(description);
	// m_links stays null without links, which createExternalLabelLink relies on to do nothing.
	if (m_hasLinks)
	{
		auto* external = new QHBoxLayout();
		external->setObjectName("horizontalLayoutExternalLinks");
		external->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
		m_links = new QHBoxLayout();
		m_links->setObjectName("horizontalLayoutOnlineLinks");
		external->addLayout(m_links);
		textAndLinks->addLayout(external);
	}
	m_body->addLayout(textAndLinks);
	grid->addWidget(bodyWidget, 0, 1);
	m_labelRight = new QLabel(this);
	m_labelRight->setObjectName("labelRight");
	grid->addWidget(m_labelRight, 0, 2, Qt::AlignLeft);

	// The second rule finds this widget by the object name set above, so the two must change
	// together. The first rule keeps the children transparent, letting the popup's background show
	// through.
	setStyleSheet("QWidget { font-family: 'DejaVu Sans Condensed'; font-size:12px; color: rgb(233, 235, 238); background: "
				  "transparent; border: none; }#CVornicTooltipWidget { background-color: #171a1f; border: 1px solid #2a2e35; }");
	setWindowOpacity(0.9);
	connect(m_timer, &QTimer::timeout, this, &CVornicTooltipWidget::onTimerTimedout);
	// The countdown of 2000 ms runs from here, before the widget is shown. Entering the popup
	// stops it, and leaving starts a new one of 500 ms.
	m_timer->start(kHideAfterBuiltMs);

	if (!content.m_imagePath.isEmpty() && QFileInfo::exists(content.m_imagePath))
	{
		// The picture is loaded for GIFs too: its size scales the movie and sets the tooltip's
		// width. A file that cannot be decoded gives a null pixmap and leaves the tooltip without
		// a preview.
		const QPixmap picture(content.m_imagePath);
		const QString suffix = QFileInfo(content.m_imagePath).completeSuffix().toLower();
		if (!picture.isNull() && (suffix == "gif" || suffix == "png" || suffix == "jpg" || suffix == "jpeg"))
		{
			auto* preview = new QLabel(this);
			preview->setObjectName("labelPreview");
			if (suffix == "gif")
			{
				m_movie = new QMovie(content.m_imagePath);
				m_movie->setScaledSize(picture.size());
				preview->setMovie(m_movie);
				m_movie->start();
			}
			else
			{
				preview->setTextFormat(Qt::RichText);
				// This form of arg() fills the three markers in one pass, so a "%2" inside the
				// path is not taken for a marker. Escaping keeps a quote in the path from ending
				// the src attribute.
				preview->setText(QString("<img src=\"%1\" width=\"%2\" height=\"%3\"/>")
						.arg(content.m_imagePath.toHtmlEscaped(), QString::number(picture.width()), QString::number(picture.height())));
			}
			// The picture's width replaces the flexible width, so the description wraps to fit it:
			// a picture 320 pixels wide gives a tooltip of 320. Index 0 puts the preview above the
			// text.
			setFixedWidth(picture.width());
			m_body->insertWidget(0, preview);
		}
	}
	if (m_hasLinks)
	{
		// The row order is the order of the icons from left to right, so documentation comes last.
		// The link members are references into the content and are valid only while the
		// constructor runs.
		const struct
		{
			const QString& link;
			const char* objectName;
			const char* tip;
			const char* icon;
		} links[] = {
			{content.m_tutorialLink, "labelTutorial", "VideoTutorial", ":/CVornicTessary/Resources/tooltips/icons/dark/video_tutorial.png"},
			{content.m_youtubeLink, "labelYoutube", "YouTube", ":/CVornicTessary/Resources/tooltips/icons/youtube.png"},
			{content.m_academyLink, "labelAcademy", "Academy", ":/CVornicTessary/Resources/tooltips/icons/dark/academy.png"},
			{content.m_blogLink, "labelBlog", "Article", ":/CVornicTessary/Resources/tooltips/icons/dark/article.png"},
			{content.m_scriptingApiLink, "labelScriptingAPI", "Scripting API", ":/CVornicTessary/Resources/tooltips/icons/dark/scripting_api.png"},
			{content.m_webpageLink, "labelWebpage", "Webpage", ":/CVornicTessary/Resources/tooltips/icons/dark/information.png"},
			{content.m_documentationLink, "labelDocumentation", "Documentation", ":/CVornicTessary/Resources/tooltips/icons/dark/manual.png"},
		};
		for (const auto& entry : links)
			if (!entry.link.isEmpty())
				createExternalLabelLink(entry.objectName, QObject::tr(entry.tip), entry.link, entry.icon);
	}
	// The size must be settled before the widget is shown, because the arrow's shape and the
	// popup's position are computed from width() and height() first.
	adjustSize();
}

CVornicTooltipWidget::~CVornicTooltipWidget()
{
	// Covers destruction without a hide event, for example along with the parent. The comparison
	// matters because a newer tooltip may already be registered when this one is finally deleted.
	if (m_instance == this)
		m_instance = nullptr;
	if (m_timer)
	{
		m_timer->stop();
		// The timer's parent is the anchor, not this widget, and may be null, so it has to be
		// deleted here. The movie has no parent at all.
		delete m_timer;
	}
	delete m_movie;
}

void CVornicTooltipWidget::createExternalLabelLink(const QString& objectName, const QString& toolTip, const QString& link,
	const QString& iconPath)
{
	if (!m_links)
		return;
	auto* label = new QLabel(this);
	label->setObjectName(objectName);
	label->setOpenExternalLinks(true);
	// The link is escaped so that quotes and ampersands in it cannot break the href attribute. The
	// icon path is inserted as it is.
	label->setText("<a href=\"" + link.toHtmlEscaped() + "\"><img src=\"" + iconPath + "\" width=\"16\" height=\"16\"/></a>");
	label->setToolTip(toolTip);
	m_links->addWidget(label);
}

// Shifts the point, which becomes the popup's top left corner, so that the popup extends towards
// the middle of the screen. With halves (960, 540) and a size of 278 x 79, (1500, 200) becomes
// (1222, 200) and (1500, 900) becomes (1222, 821). A point at the top left, or exactly on a half's
// border, stays as it is.
void CVornicTooltipWidget::repositonTooltipPoint(QPoint& point, int width, int height)
{
	const QPoint half = ScreenHalves();
	const bool left = point.x() < half.x();
	const bool right = point.x() > half.x();
	const bool top = point.y() < half.y();
	const bool bottom = point.y() > half.y();
	if (right && top)
		point.setX(point.x() - width);
	else if (left && bottom)
		point.setY(point.y() - height);
	else if (right && bottom)
		point = QPoint(point.x() - width, point.y() - height);
}

// Picks the arrow from the quarter of the screen the point lies in and masks the window to the
// body plus that arrow. It works once per widget, since it deletes the label it does not use.
void CVornicTooltipWidget::showAppropriateVisualImmersiveArrow(const QPoint& point)
{
	if (!m_labelLeft || !m_labelRight)
		return;
	const QPoint half = ScreenHalves();
	const bool left = point.x() < half.x();
	const bool right = point.x() > half.x();
	const bool top = point.y() < half.y();
	const bool bottom = point.y() > half.y();
	if (!(left || right) || !(top || bottom))
	{
		// On a screen half's border: no arrow and no shape.
		setMask(QRegion());
		return;
	}
	const int W = width();
	const int H = height();
	QRegion shape(0, 0, W, H);
	// The arrow points from the side nearer the screen's edge at the point.
	QLabel* keep = left ? m_labelLeft : m_labelRight;
	QLabel* drop = left ? m_labelRight : m_labelLeft;
	keep->setPixmap(QPixmap(QString::fromLatin1(left ? kLeftArrow : kRightArrow)));
	keep->setAlignment(top ? Qt::AlignTop : Qt::AlignBottom);
	// Gives the label the size of its picture, so w and h below are the arrow's own pixel size.
	keep->adjustSize();
	const int w = keep->width();
	const int h = keep->height();
	// Of the arrow's column only the arrow's own cell stays, less the mask's set pixels.
	const QPixmap maskPicture(QString::fromLatin1(left ? kLeftArrowMask : kRightArrowMask));
	const QRegion cut = maskPicture.isNull() ? QRegion() : QRegion(QBitmap::fromPixmap(maskPicture));
	// For W = 300, H = 100 and an arrow of 20 x 30, a right arrow starts at x = 280. At the top
	// the strip from y = 30 down is cut away; at the bottom the strip from 0 to 70 goes and the
	// mask moves down by 70.
	const int x = left ? 0 : W - w;
	if (top)
		shape = shape.subtracted(QRegion(x, h, w, H - h)).subtracted(cut.translated(x, 0));
	else
		shape = shape.subtracted(QRegion(x, 0, w, H - h)).subtracted(cut.translated(x, H - h));
	// Deleting the label also takes it out of the grid. Its pointer is then cleared, so a second
	// call stops at the null check on top instead of using a deleted label.
	delete drop;
	if (drop == m_labelLeft)
		m_labelLeft = nullptr;
	else
		m_labelRight = nullptr;
	setMask(shape);
}

void CVornicTooltipWidget::performDisplayingAdvancedTooltip(const SAdvancedTooltipContentInfo& content, const QString& shortcut,
	QWidget* anchor, const QPoint& point)
{
	// A request made while a tooltip is registered is dropped, not queued.
	if (m_instance)
		return;
	// The assignment happens after the constructor has returned. Were m_instance set earlier, the
	// constructor would take the early return and leave an empty widget.
	m_instance = new CVornicTooltipWidget(content, shortcut, anchor);
	QPoint p = point;
	// The arrow needs the original point. Repositioning moves it by the popup's size, perhaps into
	// another quarter, and the arrow would then sit on the wrong side.
	m_instance->showAppropriateVisualImmersiveArrow(p);
	repositonTooltipPoint(p, m_instance->width(), m_instance->height());
	// A final position of (0, 0) counts as no position, and the anchor's own one is used if there
	// is an anchor.
	if (p == QPoint(0, 0) && anchor)
		p = anchor->pos();
	m_instance->move(p);
	m_instance->show();
}

void CVornicTooltipWidget::onTimerTimedout()
{
	// Hiding is enough to end the tooltip: hideEvent unregisters the widget and schedules its
	// deletion.
	hide();
}

void CVornicTooltipWidget::enterEvent(QEnterEvent* event)
{
	// The popup stays open for as long as the pointer is over it, so its links can be reached.
	if (m_timer)
		m_timer->stop();
	QWidget::enterEvent(event);
}

void CVornicTooltipWidget::leaveEvent(QEvent* event)
{
	if (m_timer)
		m_timer->start(kHideAfterLeaveMs);
	QWidget::leaveEvent(event);
}

void CVornicTooltipWidget::closeEvent(QCloseEvent* event)
{
	QWidget::closeEvent(event);
}

void CVornicTooltipWidget::showEvent(QShowEvent* event)
{
	QWidget::showEvent(event);
}

void CVornicTooltipWidget::hideEvent(QHideEvent* event)
{
	QWidget::hideEvent(event);
	// A hidden tooltip is done: the next one may take its place.
	if (m_instance == this)
		m_instance = nullptr;
	// Deletion has to wait for the event loop, because Qt is still working on this widget when the
	// hide event arrives.
	deleteLater();
}

bool CVornicTooltipContentMapper::m_enabledAdvancedTooltip = false;
QMap<QStringList, SAdvancedTooltipContentInfo> CVornicTooltipContentMapper::m_objectNameToTooltipContentMap;

// Returns true when a matching row was found, even if performDisplayingAdvancedTooltip dropped it
// because another tooltip was up. True also comes back when branding switches the feature off, so
// it does not prove that a popup is visible.
bool CVornicTooltipContentMapper::displayAdvancedTooltip(const QObject* object, QWidget* anchor, const QPoint& point)
{
	if (!object)
		return false;
	if (Vornic::CVornicBranding::getInstance()->getBoolean(Vornic::CVornicBranding::AdvancedTooltips) == 0)
		return true;
	QString shortcut;
	if (const auto* action = qobject_cast<const QAction*>(object))
		shortcut = action->shortcut().toString(QKeySequence::PortableText);
	else if (const auto* button = qobject_cast<const QAbstractButton*>(object))
		shortcut = button->shortcut().toString(QKeySequence::PortableText);
	// Objects without a shortcut of their own can supply the text in a dynamic property. An unset
	// property gives an empty string, and the tooltip then shows no brackets.
	if (shortcut.isEmpty())
		shortcut = object->property("keyboardShortcut").toString();
	const QString name = object->objectName();
	if (!m_enabledAdvancedTooltip || name.isEmpty())
		return false;
	// A key is a list of names sharing one tooltip, so a single name cannot be looked up directly
	// and the rows are scanned. Rows lacking a name or description are passed over, and the first
	// complete match in key order wins.
	for (auto it = m_objectNameToTooltipContentMap.constBegin(); it != m_objectNameToTooltipContentMap.constEnd(); ++it)
	{
		if (it.key().contains(name) && !it.value().m_name.isEmpty() && !it.value().m_description.isEmpty())
		{
			CVornicTooltipWidget::performDisplayingAdvancedTooltip(it.value(), shortcut, anchor, point);
			return true;
		}
	}
	return false;
}

// Setting the current state again does nothing, so the message goes out only on a real change, and
// after the table has been filled or cleared.
void CVornicTooltipContentMapper::enableAdvancedTooltip(bool enable)
{
	if (enable == m_enabledAdvancedTooltip)
		return;
	m_enabledAdvancedTooltip = enable;
	if (enable)
		initializeTooltipsContentMap();
	else
		m_objectNameToTooltipContentMap.clear();
	propagateHelpButtonsVisibiltyMessage(enable);
}

void CVornicTooltipContentMapper::initializeTooltipsContentMap()
{
	static bool initialized = false;
	// The flag stays true after the table is cleared, so emptiness is tested too; that lets the
	// table fill again when tooltips are switched back on.
	if (!m_objectNameToTooltipContentMap.isEmpty() && initialized)
		return;
	for (const auto& entry : tooltipsContent(isDesignatedEdition()))
		if (!m_objectNameToTooltipContentMap.contains(entry.first))
			m_objectNameToTooltipContentMap.insert(entry.first, entry.second);
	initialized = true;
}

void CVornicTooltipContentMapper::propagateHelpButtonsVisibiltyMessage(bool visible)
{
	Vornic::CVornicMessage message(Vornic::CVornicString(L"eMessageType_SET_HELP_BUTTON_VISIBILITY_REQUIRED_BY_ADVANCED_TOOLTIP"));
	message.SetNamedValue(Vornic::CVornicString(L"visibility"), visible);
	const Vornic::CVornicString origin(
		(std::string("file: ") + __FILE__ + ", line #" + std::to_string(__LINE__)).c_str());
	Vornic::CVornicMessageManager::Instance()->DistributeMessage(message, origin);
}

CVornicToolButton::CVornicToolButton(QWidget* parent, bool advancedTooltip, enumButtonMode mode)
	: QToolButton(parent), m_advancedTooltip(advancedTooltip), m_buttonMode(mode)
{
}

void CVornicToolButton::SetupAdvancedTooltip(const QString& objectName, enumButtonMode mode)
{
	m_advancedTooltip = true;
	m_buttonMode = mode;
	// The object name is the key for the table lookup, so it has to appear in one of the rows'
	// name lists.
	setObjectName(objectName);
}

bool CVornicToolButton::event(QEvent* e)
{
	if (!m_advancedTooltip)
		return QToolButton::event(e);
	if (e->type() == QEvent::ToolTip)
	{
		if (m_buttonMode == eButtonMode_TooltipOnHover)
		{
			CVornicTooltipContentMapper::displayAdvancedTooltip(this, nullptr, static_cast<QHelpEvent*>(e)->globalPos());
			// The event counts as handled whatever the lookup gave, so the button's ordinary
			// tooltip does not appear in this mode.
			return true;
		}
		// In click mode hovering shows neither kind of tooltip, because the base class never sees
		// the event.
		return false;
	}
	// The release still goes on to QToolButton below, so the button's normal click handling is
	// kept.
	if (e->type() == QEvent::MouseButtonRelease && m_buttonMode == eButtonMode_TooltipOnClick)
		CVornicTooltipContentMapper::displayAdvancedTooltip(this, this, QCursor::pos());
	return QToolButton::event(e);
}

} // namespace VornicCustomizedUI
