#include "VornicCustomizedDialog.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QUrl>

#include "VornicAdvancedTooltip.h"
#include "VornicConvert.h"
#include "VornicMessage.h"
#include "VornicMessageManager.h"

namespace
{

// The frame both forms share: the host strip of a fixed height with its outer row, and a frame in
// that row carrying the inner row, named as the forms name them.
QHBoxLayout* VornicFormStrip(QWidget* host, const char* name, QSize size, QSizePolicy::Policy vertical, QFrame*& frame, QHBoxLayout*& outer)
{
	if (host->objectName().isEmpty())
		host->setObjectName(name);
	host->resize(size);
	host->setSizePolicy(QSizePolicy::MinimumExpanding, vertical);
	host->setMinimumSize(0, size.height());
	host->setMaximumSize(16777215, size.height());
	outer = new QHBoxLayout(host);
	outer->setObjectName("horizontalLayout");
	outer->setSpacing(0);
	outer->setContentsMargins(0, 0, 0, 0);
	frame = new QFrame(host);
	frame->setObjectName("horizontalFrame");
	auto* inner = new QHBoxLayout(frame);
	inner->setObjectName("horizontalLayout_2");
	return inner;
}

// A flat tool button of the title bar with its image.
QToolButton* VornicFormToolButton(QFrame* frame, const char* name, const char* icon)
{
	auto* button = new QToolButton(frame);
	button->setObjectName(name);
	button->setStyleSheet("QToolButton::hover {background-color: #222222;}");
	button->setIcon(QIcon(icon));
	button->setAutoRaise(true);
	return button;
}

} // namespace

void Ui_CVornicCustomizedTitleBar::setupUi(QWidget* bar)
{
	horizontalLayout_2 = VornicFormStrip(bar, "CVornicCustomizedTitleBar", QSize(442, 30), QSizePolicy::MinimumExpanding, horizontalFrame, horizontalLayout);
	bar->setStyleSheet("background-color: #1a1e24;");
	horizontalLayout_2->setSpacing(9);
	horizontalLayout_2->setContentsMargins(0, 0, 0, 0);

	closeToolButton = VornicFormToolButton(horizontalFrame, "closeToolButton", ":/VornicCustomizedUI/Resources/SmallClose.png");
	horizontalLayout_2->addWidget(closeToolButton);
	horizontalLayout_2->addItem(new QSpacerItem(5, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
	horizontalLayout_2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

	header = new QLabel(horizontalFrame);
	header->setObjectName("header");
	header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
	header->setMinimumSize(0, 0);
	header->setMaximumSize(16777215, 16777215);
	QFont font = header->font();
	font.setPointSize(12);
	font.setWeight(QFont::Normal);
	header->setFont(font);
	header->setStyleSheet("color : #e2b639;");
	header->setScaledContents(true);
	header->setAlignment(Qt::AlignCenter);
	horizontalLayout_2->addWidget(header);
	horizontalLayout_2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

	label = new QLabel(horizontalFrame);
	label->setObjectName("label");
	horizontalLayout_2->addWidget(label);

	infoToolButton = VornicFormToolButton(horizontalFrame, "infoToolButton", ":/CVornicTessary/Resources/help_general.png");
	horizontalLayout_2->addWidget(infoToolButton);
	horizontalLayout->addWidget(horizontalFrame);

	retranslateUi(bar);
	QMetaObject::connectSlotsByName(bar);
}

void Ui_CVornicCustomizedTitleBar::retranslateUi(QWidget* bar)
{
	bar->setWindowTitle(QCoreApplication::translate("CVornicCustomizedTitleBar", "CVornicCustomizedTitleBar"));
	closeToolButton->setText(QString());
	header->setText(QString());
	label->setText(QCoreApplication::translate("CVornicCustomizedTitleBar", "TextLabel"));
	infoToolButton->setToolTip(QCoreApplication::translate("CVornicCustomizedTitleBar", "Help"));
	infoToolButton->setText(QString());
}

void Ui_CVornicResizeWidget::setupUi(QWidget* strip)
{
	horizontalLayout_2 = VornicFormStrip(strip, "CVornicResizeWidget", QSize(258, 16), QSizePolicy::Fixed, horizontalFrame, horizontalLayout);
	strip->setStyleSheet(QString());
	horizontalFrame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
	horizontalLayout_2->setSpacing(0);
	horizontalLayout_2->setContentsMargins(1, 1, 1, 1);
	horizontalLayout_2->addItem(new QSpacerItem(40, 1, QSizePolicy::Expanding, QSizePolicy::Minimum));
	resizeLabel = new QLabel(horizontalFrame);
	resizeLabel->setObjectName("resizeLabel");
	resizeLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
	resizeLabel->setFixedSize(8, 8);
	resizeLabel->setCursor(Qt::SizeFDiagCursor);
	resizeLabel->setMouseTracking(true);
	resizeLabel->setStyleSheet(QString());
	resizeLabel->setPixmap(QPixmap(":/VornicCustomizedUI/Resources/resizeArrow.png"));
	resizeLabel->setScaledContents(true);
	resizeLabel->setAlignment(Qt::AlignCenter);
	horizontalLayout_2->addWidget(resizeLabel);
	horizontalLayout->addWidget(horizontalFrame);

	retranslateUi(strip);
	QMetaObject::connectSlotsByName(strip);
}

void Ui_CVornicResizeWidget::retranslateUi(QWidget* strip)
{
	// The grip's label keeps its arrow image: a text, even an empty one, would replace it.
	strip->setWindowTitle(QString());
}

namespace Vornic
{

namespace
{

int HelpVisibilityMessageId = 0;

QPoint Rounded(const QPointF& p)
{
	return QPoint(static_cast<int>(std::lround(p.x())), static_cast<int>(std::lround(p.y())));
}

} // namespace

const wchar_t* CVornicCustomizedTitleBar::VisibilityMessageName()
{
	return L"eMessageType_SET_HELP_BUTTON_VISIBILITY_REQUIRED_BY_ADVANCED_TOOLTIP";
}

CVornicCustomizedTitleBar::CVornicCustomizedTitleBar(QWidget* parent, QString title, bool closeButton, bool helpButton, QString titleColor)
	: QWidget(parent)
{
	m_form.setupUi(this);
	m_form.header->setStyleSheet(QString("color: %0").arg(titleColor));
	m_form.header->setText(title);
	m_target = parent;
	if (!closeButton)
		m_form.closeToolButton->hide();
	m_form.infoToolButton->hide();
	m_form.label->hide();
	if (helpButton)
		createHelpButton();

	m_messageId = CVornicMessageManager::Instance()->RegisterTo(this, CVornicString(VisibilityMessageName()));
	HelpVisibilityMessageId = m_messageId;
}

CVornicCustomizedTitleBar::~CVornicCustomizedTitleBar()
{
	CVornicMessageManager::Instance()->UnregisterFrom(static_cast<void*>(this), m_messageId);
	delete m_helpButton;
}

void CVornicCustomizedTitleBar::setupHelpButton(QString link)
{
	if (link.isEmpty())
		return;
	m_form.infoToolButton->show();
	m_helpLink = link;
}

void CVornicCustomizedTitleBar::setupInformativeText(QString text)
{
	if (text.isEmpty())
		return;
	m_form.label->show();
	m_form.label->setText(text);
}

void CVornicCustomizedTitleBar::setHeaderTitle(QString title)
{
	m_form.header->setText(title);
}

void CVornicCustomizedTitleBar::showHelpButton(bool show)
{
	if (m_helpButton)
		m_helpButton->setVisible(show);
}

void CVornicCustomizedTitleBar::createHelpButton()
{
	if (!VornicCustomizedUI::CVornicTooltipContentMapper::isAdvancedTooltipEnabled() || m_helpButton)
		return;
	m_helpButton = new VornicCustomizedUI::CVornicToolButton(this, true, VornicCustomizedUI::CVornicToolButton::eButtonMode_TooltipOnClick);
	m_helpButton->setObjectName(m_form.header->text());
	m_helpButton->setIcon(QIcon(":/CVornicTessary/Resources/tooltips/icons/helpTooltip.png"));
	m_form.horizontalLayout_2->insertWidget(1, m_helpButton);
}

void CVornicCustomizedTitleBar::OnMessage(CVornicMessage& message)
{
	if (message.MessageID() != m_messageId)
		return;
	if (!m_helpButton)
		createHelpButton();
	if (!m_helpButton)
		return;
	bool visible = false;
	if (!message.GetNamedValue<bool>(CVornicString(L"visibility"), visible))
		visible = false;
	m_helpButton->setVisible(visible);
}

void CVornicCustomizedTitleBar::on_closeToolButton_clicked()
{
	if (m_target)
		m_target->close();
}

void CVornicCustomizedTitleBar::on_infoToolButton_clicked()
{
	QDesktopServices::openUrl(QUrl(m_helpLink, QUrl::TolerantMode));
}

void CVornicCustomizedTitleBar::mousePressEvent(QMouseEvent* event)
{
	if (m_target)
	{
		m_dragging = true;
		m_pressOffset = m_target->mapFromGlobal(Rounded(event->globalPosition()));
	}
	QWidget::mousePressEvent(event);
}

void CVornicCustomizedTitleBar::mouseMoveEvent(QMouseEvent* event)
{
	if (m_dragging && m_target)
	{
		const QPoint position = Rounded(event->globalPosition()) - m_pressOffset;
		if (m_target->isWindow())
			m_target->move(position);
		else if (QWidget* parent = m_target->parentWidget())
		{
			const QPoint local = parent->mapFromGlobal(position);
			const int maxX = std::max(0, parent->width() - m_target->width());
			const int maxY = std::max(0, parent->height() - m_target->height());
			m_target->move(std::clamp(local.x(), 0, maxX), std::clamp(local.y(), 0, maxY));
		}
	}
	QWidget::mouseMoveEvent(event);
}

void CVornicCustomizedTitleBar::mouseReleaseEvent(QMouseEvent* event)
{
	m_dragging = false;
	emit actionFinished();
	QWidget::mouseReleaseEvent(event);
}

CVornicResizeWidget::CVornicResizeWidget(QWidget* parent) : QWidget(parent), m_target(parent)
{
	m_form.setupUi(this);
}

void CVornicResizeWidget::mousePressEvent(QMouseEvent* event)
{
	const QPoint inGrip = m_form.resizeLabel->mapFrom(this, event->position().toPoint());
	if (m_form.resizeLabel->rect().contains(inGrip))
		m_pressedOnGrip = true;
	if (m_target && m_pressedOnGrip)
	{
		m_resizing = true;
		m_startPosition = m_target->pos();
	}
	QWidget::mousePressEvent(event);
}

void CVornicResizeWidget::mouseMoveEvent(QMouseEvent* event)
{
	if (m_resizing && m_target)
	{
		const QPointF global = event->globalPosition();
		m_target->resize(static_cast<int>(global.x()) - m_startPosition.x(), static_cast<int>(global.y()) - m_startPosition.y());
	}
	QWidget::mouseMoveEvent(event);
}

void CVornicResizeWidget::mouseReleaseEvent(QMouseEvent* event)
{
	m_resizing = false;
	m_pressedOnGrip = false;
	QWidget::mouseReleaseEvent(event);
}

CVornicCustomizedDialog::CVornicCustomizedDialog(QWidget* parent) : QDialog(nullptr), m_parent(parent)
{
	setParent(parent);
	setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
}

void CVornicCustomizedDialog::SetupVornicDialog(QWidget* widget, QString title, bool border, bool resizeGrip, bool closeButton,
	bool helpButton, QString titleColor)
{
	// With the window flags: a bare setParent drops the window type and would leave the dialog a
	// child widget drawn inside its parent.
	setParent(m_parent, Qt::Tool | Qt::FramelessWindowHint);
	if (widget)
	{
		widget->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
		if (auto* layout = qobject_cast<QBoxLayout*>(widget->layout()))
		{
			m_titleBar = new CVornicCustomizedTitleBar(this, title, closeButton, helpButton, titleColor);
			layout->insertWidget(0, m_titleBar);
			layout->setContentsMargins(1, 1, 1, 1);
			if (resizeGrip)
				layout->addWidget(new CVornicResizeWidget(this));
		}
	}
	if (border)
	{
		setObjectName("VornicDialog");
		setStyleSheet("#" + objectName() + QString("{border:1px groove %0 ; border-width: 1px 1px 1px 1px;}").arg("#2a2e35"));
	}
}

void CVornicCustomizedDialog::setupHelp(QString link)
{
	if (m_titleBar)
		m_titleBar->setupHelpButton(link);
}

void CVornicCustomizedDialog::setupInformativeText(QString text)
{
	if (m_titleBar)
		m_titleBar->setupInformativeText(text);
}

void CVornicCustomizedDialog::setDialogTitle(QString title)
{
	if (m_titleBar)
		m_titleBar->setHeaderTitle(title);
}

void CVornicCustomizedDialog::setShowHelpButton(bool show)
{
	if (m_titleBar)
		m_titleBar->showHelpButton(show);
}

void CVornicCustomizedDialog::hideTitleBar()
{
	if (m_titleBar)
		m_titleBar->hide();
}

} // namespace Vornic
