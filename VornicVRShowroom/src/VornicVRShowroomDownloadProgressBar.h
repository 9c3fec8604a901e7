#pragma once

// The showroom's download progress window: "Downloading <name>", a progress bar fed with byte
// counts, "Installing..." at the end. Closing it cancels the download.

#include <QString>

#include "VornicCustomizedDialog.h"

class QLabel;
class QProgressBar;

class CVornicVRShowroomDownloadProgressBar : public Vornic::CVornicCustomizedDialog
{
	Q_OBJECT
public:
	explicit CVornicVRShowroomDownloadProgressBar(QString name = QString(), QWidget* parent = nullptr);

	QString name() const { return m_name; }
	QLabel* label() const { return m_label; }
	QProgressBar* progressBar() const { return m_bar; }

signals:
	void cancel_downloads();

public slots:
	void progress(qint64 received, qint64 total);
	void reject() override;

private:
	QString m_name;
	QLabel* m_label = nullptr;
	QProgressBar* m_bar = nullptr;
};
