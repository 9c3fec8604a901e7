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
	if (objectName().isEmpty())
		setObjectName("CVornicCustomizedTitleBar");
	resize(442, 30);
	setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
	setMinimumSize(0, 30);
	setMaximumSize(16777215, 30);
	setStyleSheet("background-color: #1a1e24;");
	setWindowTitle(QCoreApplication::translate("CVornicCustomizedTitleBar", "CVornicCustomizedTitleBar"));

	auto* outer = new QHBoxLayout(this);
	outer->setObjectName("horizontalLayout");
	outer->setSpacing(0);
	outer->setContentsMargins(0, 0, 0, 0);
	auto* frame = new QFrame(this);
	frame->setObjectName("horizontalFrame");
	m_innerLayout = new QHBoxLayout(frame);
	m_innerLayout->setObjectName("horizontalLayout_2");
	m_innerLayout->setSpacing(9);
	m_innerLayout->setContentsMargins(0, 0, 0, 0);

	m_closeToolButton = new QToolButton(frame);
	m_closeToolButton->setObjectName("closeToolButton");
	m_closeToolButton->setStyleSheet("QToolButton::hover {background-color: #222222;}");
	m_closeToolButton->setIcon(QIcon(":/VornicCustomizedUI/Resources/SmallClose.png"));
	m_closeToolButton->setAutoRaise(true);
	m_innerLayout->addWidget(m_closeToolButton);
	m_innerLayout->addItem(new QSpacerItem(5, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
	m_innerLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

	m_header = new QLabel(frame);
	m_header->setObjectName("header");
	m_header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
	QFont font = m_header->font();
	font.setPointSize(12);
	font.setWeight(QFont::Normal);
	m_header->setFont(font);
	m_header->setScaledContents(true);
	m_header->setAlignment(Qt::AlignCenter);
	m_innerLayout->addWidget(m_header);
	m_innerLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

	m_label = new QLabel(frame);
	m_label->setObjectName("label");
	m_label->setText(QCoreApplication::translate("CVornicCustomizedTitleBar", "TextLabel"));
	m_innerLayout->addWidget(m_label);

	m_infoToolButton = new QToolButton(frame);
	m_infoToolButton->setObjectName("infoToolButton");
	m_infoToolButton->setStyleSheet("QToolButton::hover {background-color: #222222;}");
	m_infoToolButton->setIcon(QIcon(":/CVornicTessary/Resources/help_general.png"));
	m_infoToolButton->setAutoRaise(true);
	m_infoToolButton->setToolTip(QCoreApplication::translate("CVornicCustomizedTitleBar", "Help"));
	m_innerLayout->addWidget(m_infoToolButton);
	outer->addWidget(frame);

	connect(m_closeToolButton, &QToolButton::clicked, this, &CVornicCustomizedTitleBar::on_closeToolButton_clicked);
	connect(m_infoToolButton, &QToolButton::clicked, this, &CVornicCustomizedTitleBar::on_infoToolButton_clicked);

	m_header->setStyleSheet(QString("color: %0").arg(titleColor));
	m_header->setText(title);
	m_target = parent;
	if (!closeButton)
		m_closeToolButton->hide();
	m_infoToolButton->hide();
	m_label->hide();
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
	m_infoToolButton->show();
	m_helpLink = link;
}

void CVornicCustomizedTitleBar::setupInformativeText(QString text)
{
	if (text.isEmpty())
		return;
	m_label->show();
	m_label->setText(text);
}

void CVornicCustomizedTitleBar::setHeaderTitle(QString title)
{
	m_header->setText(title);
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
	m_helpButton->setObjectName(m_header->text());
	m_helpButton->setIcon(QIcon(":/CVornicTessary/Resources/tooltips/icons/helpTooltip.png"));
	m_innerLayout->insertWidget(1, m_helpButton);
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
	if (objectName().isEmpty())
		setObjectName("CVornicResizeWidget");
	resize(258, 16);
	setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
	setMinimumSize(0, 16);
	setMaximumSize(16777215, 16);
	auto* outer = new QHBoxLayout(this);
	outer->setObjectName("horizontalLayout");
	outer->setSpacing(0);
	outer->setContentsMargins(0, 0, 0, 0);
	auto* frame = new QFrame(this);
	frame->setObjectName("horizontalFrame");
	frame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
	auto* inner = new QHBoxLayout(frame);
	inner->setObjectName("horizontalLayout_2");
	inner->setSpacing(0);
	inner->setContentsMargins(1, 1, 1, 1);
	inner->addItem(new QSpacerItem(40, 1, QSizePolicy::Expanding, QSizePolicy::Minimum));
	m_resizeLabel = new QLabel(frame);
	m_resizeLabel->setObjectName("resizeLabel");
	m_resizeLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
	m_resizeLabel->setFixedSize(8, 8);
	m_resizeLabel->setCursor(Qt::SizeFDiagCursor);
	m_resizeLabel->setMouseTracking(true);
	m_resizeLabel->setPixmap(QPixmap(":/VornicCustomizedUI/Resources/resizeArrow.png"));
	m_resizeLabel->setScaledContents(true);
	m_resizeLabel->setAlignment(Qt::AlignCenter);
	inner->addWidget(m_resizeLabel);
	outer->addWidget(frame);
}

void CVornicResizeWidget::mousePressEvent(QMouseEvent* event)
{
	const QPoint inGrip = m_resizeLabel->mapFrom(this, event->position().toPoint());
	if (m_resizeLabel->rect().contains(inGrip))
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
