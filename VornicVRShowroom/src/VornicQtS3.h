#pragma once

// Uploads one local file into an object-store bucket on a pool thread and reports the result
// on the thread that started it. Requests are signed with AWS Signature Version 4; the object
// store is reached at the settings "ObjectStoreEndpoint" and "ObjectStoreRegion" (Amazon S3's
// address and "us-east-1" by default), addressed path-style ("<endpoint>/<bucket>/<key>").

#include <QByteArray>
#include <QFutureWatcher>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>

#include <atomic>
#include <memory>

class QTimeLine;

namespace Vornic
{

// The S3 REST calls the uploader needs; each call blocks its thread until answered.
class CVornicS3Client
{
public:
	struct Reply
	{
		bool success = false;
		QString error;
		qint64 size = 0;
	};

	CVornicS3Client(QString accessKeyId, QString secretAccessKey, QString endpoint, QString region);

	Reply put(const QByteArray& bucket, const QString& key, const QByteArray& content);
	Reply size(const QByteArray& bucket, const QString& key);
	void cancel() { m_cancelled = true; }

	// The UTC time used for signing; tests may fix it.
	static QByteArray AmzDateNow();

private:
	Reply Send(const QByteArray& method, const QByteArray& bucket, const QString& key, const QByteArray& content);

	QByteArray m_accessKeyId;
	QByteArray m_secretAccessKey;
	QString m_endpoint;
	QByteArray m_region;
	std::atomic<bool> m_cancelled {false};
};

class CVornicQtS3 : public QObject
{
	Q_OBJECT
public:

	CVornicQtS3(QString accessKeyId, QString secretAccessKey, QObject* parent = nullptr);
	~CVornicQtS3() override;

	void setData(QString accessKeyId, QString secretAccessKey);
	void StartUploading(QByteArray bucketName, QString objectKey, QString filePath, bool wait);
	bool UploadingThread(QByteArray bucketName, QString objectKey, QString filePath);
	void CancelUploading();
	int UploadedContentSize(QByteArray bucketName, QString objectKey);
	int runningUploads() const { return static_cast<int>(m_running.size()); }

signals:
	void UploadingFinished(bool success);
	void UploadingFailed();

public slots:
	void EmitUploadingFinished();
	void UpdateUploadProgress(double value);

private:
	std::shared_ptr<CVornicS3Client> MakeClient() const;

	std::shared_ptr<CVornicS3Client> m_client;
	QString m_accessKeyId;
	QString m_secretAccessKey;
	QList<QFutureWatcher<bool>*> m_running;
	QMap<QTimeLine*, QPair<QByteArray, QString>> m_timeLines;
};

} // namespace Vornic
