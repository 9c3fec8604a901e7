#include "VornicQtS3.h"

#include <QDateTime>
#include <QDebug>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QThreadPool>
#include <QTimeLine>
#include <QTimer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include "VornicAwsSignatureV4.h"
#include "VornicBranding.h"
#include "VornicNetworkErrorText.h"
#include "VornicShowroomLimits.h"

namespace Vornic
{

CVornicS3Client::CVornicS3Client(QString accessKeyId, QString secretAccessKey, QString endpoint, QString region)
	: m_accessKeyId(accessKeyId.toLatin1()), m_secretAccessKey(secretAccessKey.toLatin1()), m_endpoint(endpoint),
	  m_region(region.toLatin1())
{
	while (m_endpoint.endsWith('/'))
		m_endpoint.chop(1);
}

QByteArray CVornicS3Client::AmzDateNow()
{
	return QDateTime::currentDateTimeUtc().toString("yyyyMMddTHHmmssZ").toLatin1();
}

CVornicS3Client::Reply CVornicS3Client::Send(const QByteArray& method, const QByteArray& bucket, const QString& key, const QByteArray& content)
{
	Reply reply;
	if (m_accessKeyId.isEmpty() || m_secretAccessKey.isEmpty())
	{
		reply.error = "The object store credentials are missing.";
		return reply;
	}
	if (bucket.isEmpty() || key.isEmpty())
	{
		reply.error = "The bucket name and the object key must not be empty.";
		return reply;
	}
	const QUrl base(m_endpoint);
	const QString scheme = base.scheme().toLower();
	if (!base.isValid() || (scheme != "http" && scheme != "https") || base.host().isEmpty())
	{
		reply.error = "The object store address is not an http(s) address.";
		return reply;
	}
	const QByteArray path = CVornicAwsSignatureV4::UriEncode(base.path().toUtf8(), true) + "/" +
		CVornicAwsSignatureV4::UriEncode(bucket, false) + "/" + CVornicAwsSignatureV4::UriEncode(key.toUtf8(), true);
	QByteArray host = base.host().toUtf8();
	if (base.port() > 0)
		host += ":" + QByteArray::number(base.port());

	const QByteArray amzDate = AmzDateNow();
	CVornicAwsSignatureV4::Request signedRequest;
	signedRequest.method = method;
	signedRequest.path = path;
	signedRequest.payloadHash = CVornicAwsSignatureV4::HexSha256(content);
	signedRequest.headers.insert("host", host);
	signedRequest.headers.insert("x-amz-content-sha256", signedRequest.payloadHash);
	signedRequest.headers.insert("x-amz-date", amzDate);
	const QByteArray authorization =
		CVornicAwsSignatureV4::Authorization(m_accessKeyId, m_secretAccessKey, m_region, "s3", amzDate, signedRequest);

	QUrl url(base);
	url.setPath(QString::fromLatin1(path), QUrl::StrictMode);
	QNetworkRequest request(url);
	request.setTransferTimeout(ShowroomLimits::ObjectStoreTimeoutSeconds.GetMilliseconds());
	request.setRawHeader("x-amz-content-sha256", signedRequest.payloadHash);
	request.setRawHeader("x-amz-date", amzDate);
	request.setRawHeader("Authorization", authorization);

	QNetworkAccessManager manager;
	QNetworkReply* network = nullptr;
	if (method == "PUT")
		network = manager.put(request, content);
	else
		network = manager.head(request);
	ShowroomLimits::CapReply(network, ShowroomLimits::ServiceAnswerMaxBytes.GetBytes());
	QEventLoop loop;
	QObject::connect(network, &QNetworkReply::finished, &loop, &QEventLoop::quit);
	QTimer watch;
	watch.setInterval(100);
	QObject::connect(&watch, &QTimer::timeout, &loop, [&]() {
		if (m_cancelled)
			network->abort();
	});
	watch.start();
	if (!network->isFinished())
		loop.exec();
	const int status = network->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
	if (network->error() == QNetworkReply::NoError && status >= 200 && status < 300)
	{
		reply.success = true;
		reply.size = network->header(QNetworkRequest::ContentLengthHeader).toLongLong();
	}
	else
	{
		const QByteArray body = network->readAll();
		reply.error = Vornic::ReplyErrorText(network);
		// The store's own error code, without the rest of its answer.
		const qsizetype code = body.indexOf("<Code>");
		if (code >= 0)
			reply.error += " (" + QString::fromUtf8(body.mid(code + 6, body.indexOf("</Code>") - code - 6).left(64)) + ")";
	}
	delete network;
	return reply;
}

CVornicS3Client::Reply CVornicS3Client::put(const QByteArray& bucket, const QString& key, const QByteArray& content)
{
	return Send("PUT", bucket, key, content);
}

CVornicS3Client::Reply CVornicS3Client::size(const QByteArray& bucket, const QString& key)
{
	return Send("HEAD", bucket, key, QByteArray());
}

CVornicQtS3::CVornicQtS3(QString accessKeyId, QString secretAccessKey, QObject* parent)
	: QObject(parent), m_accessKeyId(accessKeyId), m_secretAccessKey(secretAccessKey)
{
	m_client = MakeClient();
}

CVornicQtS3::~CVornicQtS3()
{
	for (QFutureWatcher<bool>* watcher : m_running)
	{
		watcher->waitForFinished();
		delete watcher;
	}
}

std::shared_ptr<CVornicS3Client> CVornicQtS3::MakeClient() const
{
	CVornicBranding* branding = CVornicBranding::getInstance();
	QSettings settings(QSettings::UserScope, QString::fromStdString(branding->getString(CVornicBranding::OrganizationName)),
		QString::fromStdString(branding->getString(CVornicBranding::ApplicationName)));
	const QString endpoint = settings.value("ObjectStoreEndpoint", "https://s3.amazonaws.com").toString();
	const QString region = settings.value("ObjectStoreRegion", "us-east-1").toString();
	return std::make_shared<CVornicS3Client>(m_accessKeyId, m_secretAccessKey, endpoint, region);
}

void CVornicQtS3::setData(QString accessKeyId, QString secretAccessKey)
{
	m_accessKeyId = accessKeyId;
	m_secretAccessKey = secretAccessKey;
	m_client = MakeClient();
}

void CVornicQtS3::StartUploading(QByteArray bucketName, QString objectKey, QString filePath, bool wait)
{
	auto* watcher = new QFutureWatcher<bool>();
	m_running.append(watcher);
	connect(watcher, &QFutureWatcher<bool>::finished, this, &CVornicQtS3::EmitUploadingFinished);
	watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(),
		[this, bucketName, objectKey, filePath]() { return UploadingThread(bucketName, objectKey, filePath); }));
	if (wait)
		watcher->waitForFinished();
}

bool CVornicQtS3::UploadingThread(QByteArray bucketName, QString objectKey, QString filePath)
{
	qDebug() << "=============Uploading thread bucket name=================" << bucketName;
	qDebug() << "=============Uploading thread object name=================" << objectKey;
	qDebug() << "==============Uploading thread file path=================" << filePath;
	QFile file(filePath);
	CVornicS3Client::Reply reply;
	if (!file.open(QIODevice::ReadOnly))
		reply.error = "The file to upload cannot be read.";
	else
	{
		const QByteArray content = file.readAll();
		file.close();
		qDebug() << "=============Uploading thread content size=================" << content.size();
		std::shared_ptr<CVornicS3Client> client = m_client;
		reply = client->put(bucketName, objectKey, content);
	}
	qDebug() << "S3 put error" << reply.error;
	if (!reply.success)
		emit UploadingFailed();
	return reply.success;
}

void CVornicQtS3::CancelUploading()
{
	if (m_client)
		m_client->cancel();
}

int CVornicQtS3::UploadedContentSize(QByteArray bucketName, QString objectKey)
{
	const CVornicS3Client::Reply reply = m_client->size(bucketName, objectKey);
	return reply.success ? static_cast<int>(reply.size) : 0;
}

void CVornicQtS3::EmitUploadingFinished()
{
	auto* watcher = dynamic_cast<QFutureWatcher<bool>*>(sender());
	if (!watcher)
		return;
	disconnect(watcher, &QFutureWatcher<bool>::finished, this, &CVornicQtS3::EmitUploadingFinished);
	emit UploadingFinished(watcher->result());
	m_running.removeOne(watcher);
	watcher->deleteLater();
}

void CVornicQtS3::UpdateUploadProgress(double value)
{
	auto* timeLine = qobject_cast<QTimeLine*>(sender());
	if (!timeLine)
		return;
	const QPair<QByteArray, QString> entry = m_timeLines.value(timeLine);
	qDebug() << "Timer" << entry.second << value;
	qDebug() << "UploadedContentSize:" << entry.second << "======" << UploadedContentSize(entry.first, entry.second);
	timeLine->setCurrentTime(0);
}

} // namespace Vornic
