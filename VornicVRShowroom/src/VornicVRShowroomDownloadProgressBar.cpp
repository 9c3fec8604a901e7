#include "VornicVRShowroomDownloadProgressBar.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <limits>

CVornicVRShowroomDownloadProgressBar::CVornicVRShowroomDownloadProgressBar(QString name, QWidget* parent)
	: Vornic::CVornicCustomizedDialog(parent), m_name(name)
{
	if (objectName().isEmpty())
		setObjectName("CVornicVRShowroomDownloadProgressBar");
	resize(520, 143);
	auto* outer = new QVBoxLayout(this);
	outer->setObjectName("verticalLayout_2");
	outer->setSpacing(6);
	outer->setContentsMargins(20, 20, 20, 20);
	auto* widget = new QWidget(this);
	widget->setObjectName("widget");
	auto* inner = new QVBoxLayout(widget);
	inner->setObjectName("verticalLayout");
	inner->setSpacing(6);
	inner->setContentsMargins(11, 11, 11, 11);
	QFont font;
	font.setPointSize(16);
	m_label = new QLabel(widget);
	m_label->setObjectName("m_transferDataProgressBarLabel");
	m_label->setFont(font);
	m_label->setTextFormat(Qt::RichText);
	m_label->setAlignment(Qt::AlignCenter);
	inner->addWidget(m_label);
	m_bar = new QProgressBar(widget);
	m_bar->setObjectName("m_transferDataProgressBar");
	m_bar->setFont(font);
	m_bar->setStyleSheet("color: #5a5a5a;");
	m_bar->setValue(0);
	m_bar->setAlignment(Qt::AlignCenter);
	inner->addWidget(m_bar);
	outer->addWidget(widget);
	setWindowTitle(QCoreApplication::translate("CVornicVRShowroomDownloadProgressBar", "Downloading Content"));

	m_label->setText("Downloading " + m_name);
	SetupVornicDialog(this, QCoreApplication::translate("QObject", "Vornic VR Viewer"), false, false, true, false, "#e2b639");
}

void CVornicVRShowroomDownloadProgressBar::progress(qint64 received, qint64 total)
{
	// The bar holds 32-bit values: large transfers are shown in KiB steps.
	qint64 shownReceived = received;
	qint64 shownTotal = total;
	while (shownTotal > std::numeric_limits<int>::max() || shownReceived > std::numeric_limits<int>::max())
	{
		shownReceived /= 1024;
		shownTotal /= 1024;
	}
	m_bar->setMaximum(static_cast<int>(std::max<qint64>(shownTotal, 0)));
	m_bar->setValue(static_cast<int>(shownReceived));
	if (received + 5 < total)
		return;
	m_label->setText("Installing...");
	m_name = "Installing...";
	m_label->setAlignment(Qt::AlignCenter);
}

void CVornicVRShowroomDownloadProgressBar::reject()
{
	emit cancel_downloads();
	Vornic::CVornicCustomizedDialog::reject();
}
