/*
 * Turns method calls into JSON requests to the web service and its answers into Qt signals. A
 * sending method fills an SRequest and passes it to Send, which builds, posts and logs the request
 * and ties the reply's end to one receive slot. That slot reads the reply through TakeAnswer,
 * which also releases it, and emits its result. A failed reply goes to OnNetworkError instead,
 * which cuts the reply's connections so that the receive slot stays silent. RequestViewerLoginKey
 * goes its own way and waits in a local event loop. Host and log switch are static state, filled
 * when getInstance first creates the object.
 */
#include "VornicRestAPI.h"
#include "VornicNetworkErrorText.h"

#include <QDateTime>
#include <QDebug>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTextStream>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <limits>

#include <fcntl.h>
#include <unistd.h>

#include "VornicConvert.h"
#include "VornicFile.h"
#include "VornicShowroomLimits.h"

#include "CredentialRedaction.h"

namespace
{

const char* const kDefaultHost = "https://share.vornic.example/api";

// A logged body keeps its shape: secret fields read "***", and text values pass the credential
// filter (an address or a header in a message).
QJsonValue Hidden()
{
	// The size goes along with the pointer, so the constant needs no terminating zero.
	return QString::fromLatin1(CredentialRedaction::Hidden.data(), qsizetype(CredentialRedaction::Hidden.size()));
}

// Returns a masked copy and leaves the caller's value as it was. The walk is recursive: the root
// has depth 0, its members depth 1, and so on.
QJsonValue MaskValue(const QJsonValue& value, int depth)
{
	// Bounds the recursion on deeply nested input. A value at depth 33, even a plain number, is
	// replaced by the hidden mark instead of being walked.
	if (depth > 32)
		return Hidden();
	if (value.isObject())
	{
		QJsonObject object = value.toObject();
		for (auto it = object.begin(); it != object.end(); ++it)
		{
			// The name decides before the value is looked at, so a secret member that holds an
			// object or an array is hidden whole. Array items have no name and are judged by their
			// content alone.
			if (CredentialRedaction::IsSecretName(it.key().toStdString()))
				it.value() = Hidden();
			else
				it.value() = MaskValue(it.value(), depth + 1);
		}
		return object;
	}
	if (value.isArray())
	{
		QJsonArray array = value.toArray();
		for (qsizetype i = 0; i < array.size(); ++i)
			array[i] = MaskValue(array[i], depth + 1);
		return array;
	}
	if (value.isString())
		return Vornic::TextForLog(value.toString());
	// Numbers, booleans and null pass unchanged; only a secret member name hides them.
	return value;
}

} // namespace

QString CVornicRestUtils::m_hostAddress;
QString CVornicRestUtils::m_hostPort;
// Off until Initialize has read the environment, so a record written earlier is dropped.
QString CVornicRestUtils::m_writeLog = QStringLiteral("false");

void CVornicRestUtils::Initialize()
{
	m_hostAddress = QString::fromUtf8(qgetenv("VORNIC_REST_API_HOST"));
	// An unset variable and one set to an empty text both lead to the default host.
	if (m_hostAddress.isEmpty())
		m_hostAddress = QString::fromUtf8(kDefaultHost);
	m_hostPort = QString::fromUtf8(qgetenv("VORNIC_REST_API_PORT"));
	// Must be read before the WriteLog call below, which tests it; otherwise the host record would
	// be lost. An unset variable gives an empty text, which leaves the log off.
	m_writeLog = QString::fromUtf8(qgetenv("VORNIC_REST_API_WRITE_LOG"));
	WriteLog("Host: " + Vornic::AddressForLog(m_hostAddress) + " , Port: " + m_hostPort + "\n", true);
}

// Parses the body again just for the log, and the compact form keeps a record on one line. A
// 12-byte body that is no JSON object or array gives "<12 bytes>", an empty one gives an empty
// text.
QString CVornicRestUtils::Mask(const QByteArray& json)
{
	const QJsonDocument document = QJsonDocument::fromJson(json);
	if (document.isNull())
		return json.isEmpty() ? QString() : QStringLiteral("<%1 bytes>").arg(json.size());
	if (document.isArray())
		return QString::fromUtf8(QJsonDocument(MaskValue(document.array(), 0).toArray()).toJson(QJsonDocument::Compact));
	return QString::fromUtf8(QJsonDocument(MaskValue(document.object(), 0).toObject()).toJson(QJsonDocument::Compact));
}

QString CVornicRestUtils::LogFilePath()
{
	return Vornic::CVornicConvert::CVornicStringToQString(Vornic::CVornicFile::TheTempFolderName()) + "Vornic_RestAPI_Log.txt";
}

// Appends one record, "- <time> : <text>" or "- <text>" without the time. Logging is best effort:
// when the file cannot be opened, the record is dropped and the caller is not told.
void CVornicRestUtils::WriteLog(QString text, bool withTime)
{
	// Only "true", in upper or lower case, turns the log on; "1" or "yes" does not. The test comes
	// first, so no file is created while the log is off.
	if (m_writeLog.toLower() != "true")
		return;
	// The log is the user's own: created 0600, never through a link.
	const QByteArray path = QFile::encodeName(LogFilePath());
	// O_NOFOLLOW makes the open fail when the file name itself is a symbolic link. O_APPEND puts
	// new records after the existing ones, and O_CLOEXEC keeps the descriptor out of programs
	// started from here.
	const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
	if (fd < 0)
		return;
	QFile file;
	// With AutoCloseHandle a successful open hands the descriptor to the QFile, which then closes
	// it. After a failed open it still belongs to this method, hence the explicit close.
	if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text, QFileDevice::AutoCloseHandle))
	{
		::close(fd);
		return;
	}
	QTextStream stream(&file);
	const QString prefix = withTime ? QDateTime::currentDateTime().toString(Qt::TextDate) + " : " : QString();
	stream << "- " << prefix << text << "\n";
	stream.flush();
	file.close();
}

// Reads, logs and releases a finished reply, and returns its JSON object. The caller must not keep
// the reply: it is deleted once control is back in the event loop. A null reply, a body that is no
// JSON or a JSON array gives an empty object, which the receive slots report as status false with
// empty texts.
QJsonObject CVornicRestUtils::PerformReceivingResponse(QNetworkReply* reply)
{
	if (!reply)
		return QJsonObject();
	// readAll drains the reply, so the bytes are kept for both the log and the parsing below.
	const QByteArray body = reply->readAll();
	const QString masked = Mask(body);
	qDebug().noquote() << masked;
	WriteLog(masked, true);
	QObject::disconnect(reply, nullptr, nullptr, nullptr);
	// Deletion is deferred because this usually runs inside a slot called by the reply's own
	// signal; deleting it at once would destroy the object that is still emitting.
	reply->deleteLater();
	const QJsonDocument document = QJsonDocument::fromJson(body);
	if (document.isNull() || document.isEmpty())
		qDebug() << "Response is empty there might be an error";
	return document.object();
}

// Looks for a token flag first, then for a failed answer that asks for a login. {"message":
// "Please Login"} counts, because a missing status is not true; {"status": true, "message": "login
// ok"} does not.
bool CVornicRestUtils::IsAccessTokenProblem(const QJsonObject& answer)
{
	// The flag must be the JSON value true; the text "true" or the number 1 does not count.
	for (const char* key : {"invalid_token", "token_expired", "token_unauthorized"})
		if (answer.value(QLatin1String(key)) == QJsonValue(true))
			return true;
	return answer.value("status") != QJsonValue(true) && answer.value("message").toString().contains("login", Qt::CaseInsensitive);
}

CVornicRestAPI* CVornicRestAPI::m_instance = nullptr;

// Creates the single instance on the first call. The parent matters only then; later calls ignore
// it.
CVornicRestAPI* CVornicRestAPI::getInstance(QObject* parent)
{
	if (!m_instance)
		m_instance = new CVornicRestAPI(parent);
	return m_instance;
}

CVornicRestAPI::CVornicRestAPI(QObject* parent) : QObject(parent)
{
	// The manager is a child of this object and is destroyed with it.
	m_manager = new QNetworkAccessManager(this);
	CVornicRestUtils::Initialize();
}

// AccessTokenProblem goes out before this returns, so its receivers run ahead of the calling
// slot's own finished signal, which still follows.
QJsonObject CVornicRestAPI::ReceiveResponse(QNetworkReply* reply)
{
	const QJsonObject answer = CVornicRestUtils::PerformReceivingResponse(reply);
	if (CVornicRestUtils::IsAccessTokenProblem(answer))
		emit AccessTokenProblem(answer.value("message").toString());
	return answer;
}

void CVornicRestAPI::OnClearCachedConnection(bool connections)
{
	// Clearing the connection cache keeps the cached authentication data; clearing the access
	// cache drops that data along with the connections.
	if (connections)
		m_manager->clearConnectionCache();
	else
		m_manager->clearAccessCache();
}

QNetworkRequest CVornicRestAPI::MakeRequest(const QString& path, const QString& accessToken) const
{
	// Host and path are joined without a separator, so a path has to start with a slash: a host
	// ending in "/api" and "/user/logout" give ".../api/user/logout".
	QNetworkRequest request(QUrl(CVornicRestUtils::m_hostAddress + path, QUrl::TolerantMode));
	// Qt applies this time to a transfer that makes no progress, not to its whole duration, so a
	// slow but steady answer is not cut off.
	request.setTransferTimeout(Vornic::ShowroomLimits::ServiceTimeoutSeconds.GetMilliseconds());
	// Null and empty differ here: a null token leaves the header out, an empty one still sends it
	// with nothing after "Bearer ".
	if (!accessToken.isNull())
		request.setRawHeader("Authorization", "Bearer " + accessToken.toUtf8());
	request.setRawHeader("Content-Type", "application/json");
	return request;
}

// The returned reply is released by the answer slot or by OnNetworkError, so a caller must not
// delete it. The slot has to read it through TakeAnswer, or the reply stays alive as a child of
// the manager.
QNetworkReply* CVornicRestAPI::Send(const SRequest& request, void (CVornicRestAPI::*answerSlot)())
{
	QNetworkRequest networkRequest = MakeRequest(request.path, request.accessToken);
	// Set after the common headers, so an extra header with the same name replaces the common one.
	for (const auto& header : request.extraHeaders)
		networkRequest.setRawHeader(header.first, header.second);
	// Also built for GET, where it is not sent. The GET requests here turn logBody off, otherwise
	// their record would show "{}".
	const QByteArray bytes = QJsonDocument(request.body).toJson(QJsonDocument::Compact);
	QNetworkReply* reply = nullptr;
	QString marker;
	switch (request.verb)
	{
	case EVerb::Get:
		reply = m_manager->get(networkRequest);
		marker = " --> GET";
		break;
	case EVerb::Post:
		reply = m_manager->post(networkRequest, bytes);
		marker = " --> POST: ";
		break;
	case EVerb::Put:
		reply = m_manager->put(networkRequest, bytes);
		marker = " --> PUT: ";
		break;
	case EVerb::Patch:
		// The network manager has no call of its own for PATCH, so the verb is passed by name.
		reply = m_manager->sendCustomRequest(networkRequest, "PATCH", bytes);
		marker = " --> PATCH: ";
		break;
	}
	// An answer above the cap raises errorOccurred and so ends in OnNetworkError, not in the
	// answer slot.
	Vornic::ShowroomLimits::CapReply(reply, Vornic::ShowroomLimits::ServiceAnswerMaxBytes.GetBytes());
	if (!request.marker.isEmpty())
		marker = request.marker;
	// Address and body are both filtered before they reach the log, so a new request needs no
	// masking of its own.
	CVornicRestUtils::WriteLog(Vornic::AddressForLog(networkRequest.url()) + marker + (request.logBody ? CVornicRestUtils::Mask(bytes) : QString()), true);
	// Connecting after the send is in time, because the manager reports through the event loop. On
	// failure Qt emits errorOccurred before finished, and OnNetworkError then removes this
	// connection. HTTP statuses from 400 up count as failures too, so the answer slots do not see
	// their bodies.
	connect(reply, &QNetworkReply::finished, this, answerSlot);
	connect(reply, &QNetworkReply::errorOccurred, this, &CVornicRestAPI::OnNetworkError);
	return reply;
}

// Works only while a slot of this object runs on a reply's signal, since sender() is null
// otherwise and the answer then comes out empty. With the token test, AccessTokenProblem may be
// emitted before the answer is returned.
QJsonObject CVornicRestAPI::TakeAnswer(bool withTokenTest)
{
	auto* reply = qobject_cast<QNetworkReply*>(sender());
	return withTokenTest ? ReceiveResponse(reply) : CVornicRestUtils::PerformReceivingResponse(reply);
}

namespace
{

bool Status(const QJsonObject& answer)
{
	// Only the JSON value true is success; a missing status, 1 or "true" reads as failure.
	return answer.value("status") == QJsonValue(true);
}

QString Text(const QJsonObject& answer, const char* key)
{
	// A missing field or one that is no text gives an empty text; numbers are not converted.
	return answer.value(QLatin1String(key)).toString();
}

// The service's three token flags, any of them set.
bool TokenFlag(const QJsonObject& answer)
{
	// Unlike IsAccessTokenProblem this leaves the message aside, so a text that merely mentions a
	// login does not set the flag passed on in the signals.
	for (const char* key : {"invalid_token", "token_expired", "token_unauthorized"})
		if (answer.value(QLatin1String(key)) == QJsonValue(true))
			return true;
	return false;
}

// An identifier that ends a request path, as one encoded segment.
QString Segment(const QString& identifier)
{
	// Separators are encoded as well: "a/b?c" becomes "a%2Fb%3Fc" and cannot add a path level or a
	// query.
	return QString::fromLatin1(QUrl::toPercentEncoding(identifier));
}

} // namespace

// The verb stays at its default, POST, and the token stays null, so the request carries no
// "Authorization" header.
void CVornicRestAPI::SendLoginRequestV3(QString email, QString password, QString applicationName, QString version, QString source)
{
	SRequest request;
	request.path = "/user/v3/login";
	request.body = {{"email", email}, {"password", password}, {"application_name", applicationName}, {"version", version},
		{"source", source}};
	Send(request, &CVornicRestAPI::ReceiveLoginResponse);
}

void CVornicRestAPI::SendLogoutRequest(QString accessToken)
{
	SRequest request;
	request.path = "/user/logout";
	// Turns a null token into an empty one so that MakeRequest still sets the "Authorization"
	// header. The other methods that take a token do the same.
	request.accessToken = accessToken.isNull() ? QString("") : accessToken;
	request.logBody = false;
	Send(request, &CVornicRestAPI::ReceiveLogoutResponse);
}

// Bypasses Send, so neither an answer slot nor OnNetworkError is involved and a failure shows only
// in the null result. The wait ends with the reply or with the timer, whichever comes first;
// isFinished afterwards tells which one it was.
QString CVornicRestAPI::RequestViewerLoginKey(const QString& accessToken, int timeoutMs)
{
	const QNetworkRequest request = MakeRequest("/user/key/generate", accessToken.isNull() ? QString("") : accessToken);
	QNetworkReply* reply = m_manager->post(request, QByteArray("{}"));
	Vornic::ShowroomLimits::CapReply(reply, Vornic::ShowroomLimits::ServiceAnswerMaxBytes.GetBytes());
	CVornicRestUtils::WriteLog(Vornic::AddressForLog(request.url()) + " --> POST: ", true);
	QEventLoop loop;
	QTimer timer;
	timer.setSingleShot(true);
	connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
	connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
	// A negative time counts as 0, which lets the timer fire as soon as the loop runs.
	timer.start(std::max(0, timeoutMs));
	// The loop is entered only for an unfinished reply, since a finished signal that is already
	// past could not end it. Other events are still handled meanwhile, so slots of other requests
	// can run before this method returns.
	if (!reply->isFinished())
		loop.exec(QEventLoop::ExcludeUserInputEvents);
	if (!reply->isFinished())
	{
		// Has to come before abort, which emits the reply's error and finished signals at once.
		disconnect(reply, nullptr, nullptr, nullptr);
		reply->abort();
		reply->deleteLater();
		return QString();
	}
	// A failed transfer or an HTTP error status gives no key, whatever its body says.
	const bool failed = reply->error() != QNetworkReply::NoError;
	// A failed reply passes through here as well, so that its body is logged and the reply
	// released; its answer is then ignored.
	const QJsonObject answer = CVornicRestUtils::PerformReceivingResponse(reply);
	if (failed)
		return QString();
	return Status(answer) ? answer.value("key").toString() : QString();
}

void CVornicRestAPI::SendResetPasswordRequest(QString email)
{
	SRequest request;
	request.path = "/user/reset/password";
	request.body = {{"email", email}};
	Send(request, &CVornicRestAPI::ReceiveResetPasswordResponse);
}

// The new password and its confirmation are not compared here; both go to the service as given.
void CVornicRestAPI::SendChangePasswordRequest(QString accessToken, QString currentPassword, QString newPassword, QString confirmPassword)
{
	SRequest request;
	request.verb = EVerb::Put;
	request.path = "/user/update/password";
	request.accessToken = accessToken.isNull() ? QString("") : accessToken;
	request.body = {{"current_password", currentPassword}, {"new_password", newPassword}, {"confirm_password", confirmPassword}};
	Send(request, &CVornicRestAPI::ReceiveChangePasswordResponse);
}

// The three register requests share one answer slot, so RegisterFinished does not tell which of
// them was answered.
void CVornicRestAPI::SendRegisterRequestV0(QString name, QString email, QString password, QString confirmPassword, QString about)
{
	SRequest request;
	request.path = "/user/register";
	request.body = {{"name", name}, {"email", email}, {"password", password}, {"confirm_password", confirmPassword}, {"about", about}};
	Send(request, &CVornicRestAPI::ReceiveRegisterResponse);
}

void CVornicRestAPI::SendRegisterRequestV1(QString name, QString email, QString password, QString confirmPassword, QString about,
	QString applicationName, QString version, QString source)
{
	SRequest request;
	request.path = "/user/v1/register";
	request.body = {{"name", name}, {"email", email}, {"password", password}, {"confirm_password", confirmPassword}, {"about", about},
		{"application_name", applicationName}, {"version", version}, {"source", source}};
	Send(request, &CVornicRestAPI::ReceiveRegisterResponse);
}

// Takes the source in fifth place, where V0 and V1 take the about text, and sends no "about"
// field. The parameters are all texts up to the last, so the compiler does not notice a mixed-up
// order when a call moves from one variant to another.
void CVornicRestAPI::SendRegisterRequestV2(QString name, QString email, QString password, QString confirmPassword, QString source,
	QString applicationName, QString version, bool autoConfirm)
{
	SRequest request;
	request.path = "/user/v2/register";
	request.body = {{"name", name}, {"email", email}, {"password", password}, {"confirm_password", confirmPassword}, {"source", source},
		{"application_name", applicationName}, {"version", version}, {"auto_confirm", autoConfirm}};
	Send(request, &CVornicRestAPI::ReceiveRegisterResponse);
}

void CVornicRestAPI::SendUserDisplayRequest(QString accessToken)
{
	SRequest request;
	request.verb = EVerb::Get;
	request.path = "/user/display";
	request.accessToken = accessToken.isNull() ? QString("") : accessToken;
	request.logBody = false;
	// Replaces the GET marker of Send, which has no colon.
	request.marker = " --> GET: ";
	Send(request, &CVornicRestAPI::ReceiveUserDisplayResponse);
}

void CVornicRestAPI::ReceiveLoginResponse()
{
	// The token test is left out: a refused login whose message contains "login" would otherwise
	// be announced as a token problem.
	const QJsonObject answer = TakeAnswer(false);
	emit LoginFinished(Status(answer), Text(answer, "message"), Text(answer, "access_token"), Text(answer, "session_id"),
		Text(answer, "user_guid"), Text(answer, "display_name"));
}

void CVornicRestAPI::ReceiveChangePasswordResponse()
{
	const QJsonObject answer = TakeAnswer(false);
	// The token flags travel in the signal itself, so AccessTokenProblem is not emitted for this
	// answer.
	emit PasswordChangingFinished(Status(answer), Text(answer, "message"), TokenFlag(answer));
}

void CVornicRestAPI::ReceiveResetPasswordResponse()
{
	const QJsonObject answer = TakeAnswer(false);
	emit PasswordResettingFinished(Status(answer), Text(answer, "message"), TokenFlag(answer));
}

void CVornicRestAPI::ReceiveLogoutResponse()
{
	const QJsonObject answer = TakeAnswer(false);
	emit LogoutFinished(Status(answer), Text(answer, "message"));
}

void CVornicRestAPI::ReceiveRegisterResponse()
{
	const QJsonObject answer = TakeAnswer(false);
	emit RegisterFinished(Status(answer), Text(answer, "message"));
}

void CVornicRestAPI::ReceiveUserDisplayResponse()
{
	const QJsonObject answer = TakeAnswer(false);
	// A missing "data" or one of another type arrives as an empty object.
	emit userDisplayFinished(Status(answer), Text(answer, "message"), answer.value("data").toObject());
}

void CVornicRestAPI::SendGetUserContactGroupsRequest(QString accessToken)
{
	SRequest request;
	request.verb = EVerb::Get;
	request.path = "/group/display";
	request.accessToken = accessToken.isNull() ? QString("") : accessToken;
	request.logBody = false;
	Send(request, &CVornicRestAPI::ReceiveGetUserContactGroupsResponse);
}

void CVornicRestAPI::SendGetUserContactGroupRequest(QString accessToken, QString groupGuid)
{
	SRequest request;
	request.verb = EVerb::Get;
	// The guid is part of the path and has to be encoded, unlike the guids sent in JSON bodies.
	request.path = "/group/display/" + Segment(groupGuid);
	request.accessToken = accessToken.isNull() ? QString("") : accessToken;
	request.logBody = false;
	Send(request, &CVornicRestAPI::ReceiveGetUserContactGroupResponse);
}

void CVornicRestAPI::SendGetUserContactsRequest(QString accessToken)
{
	SRequest request;
	request.verb = EVerb::Get;
	request.path = "/contact/display";
	request.accessToken = accessToken.isNull() ? QString("") : accessToken;
	request.logBody = false;
	Send(request, &CVornicRestAPI::ReceiveGetUserContactsResponse);
}

void CVornicRestAPI::SendCreateContactsRequest(QString accessToken, QJsonArray emails, QString groupGuid)
{
	SRequest request;
	request.path = "/contacts/create";
	request.accessToken = accessToken.isNull() ? QString("") : accessToken;
	// A null group is sent as an empty text, so the field is present in the body either way.
	request.body = {{"emails", emails}, {"group_guid", groupGuid.isNull() ? QString("") : groupGuid}};
	request.extraHeaders.append(qMakePair(QByteArray("source"), QByteArray("DEZ")));
	Send(request, &CVornicRestAPI::ReceiveCreateContactsResponse);
}

void CVornicRestAPI::SendCreateContactsGroupRequest(QString accessToken, QJsonArray contacts, QString name)
{
	SRequest request;
	request.path = "/group/create";
	request.accessToken = accessToken.isNull() ? QString("") : accessToken;
	request.body = {{"name", name}, {"contacts", contacts}};
	Send(request, &CVornicRestAPI::ReceiveCreateContactsGroupResponse);
}

void CVornicRestAPI::SendUpdateContactsGroupRequest(QString accessToken, QString groupGuid, QString name, QJsonArray contacts)
{
	SRequest request;
	request.path = "/group/modify";
	request.accessToken = accessToken.isNull() ? QString("") : accessToken;
	request.body = {{"guid", groupGuid}, {"name", name}, {"contacts", contacts}};
	Send(request, &CVornicRestAPI::ReceiveUpdateContactsGroupResponse);
}

// The guid goes into the path and the type into the body, unchecked, for contacts and groups
// alike.
void CVornicRestAPI::SendRemoveContactAndGroupRequest(QString accessToken, QString type, QString guid)
{
	SRequest request;
	request.verb = EVerb::Patch;
	request.path = "/group/contact/remove/" + Segment(guid);
	request.accessToken = accessToken.isNull() ? QString("") : accessToken;
	request.body = {{"type", type}};
	Send(request, &CVornicRestAPI::ReceiveRemoveContactAndGroupResponse);
}

void CVornicRestAPI::ReceiveGetUserContactGroupsResponse()
{
	// The contact and group slots use the token test, so a token problem emits AccessTokenProblem
	// first and then this signal as well.
	const QJsonObject answer = TakeAnswer(true);
	emit GetUserContactGroupsFinished(Status(answer), Text(answer, "message"), answer.value("data").toArray());
}

void CVornicRestAPI::ReceiveGetUserContactGroupResponse()
{
	const QJsonObject answer = TakeAnswer(true);
	// Reads the list from "contacts", where the slots for whole lists read "data".
	emit GetUserContactGroupFinished(Status(answer), Text(answer, "message"), Text(answer, "group_guid"),
		answer.value("contacts").toArray());
}

void CVornicRestAPI::ReceiveGetUserContactsResponse()
{
	const QJsonObject answer = TakeAnswer(true);
	emit GetUserContactsFinished(Status(answer), Text(answer, "message"), answer.value("data").toArray());
}

void CVornicRestAPI::ReceiveCreateContactsResponse()
{
	const QJsonObject answer = TakeAnswer(true);
	emit CreateContactsFinished(Status(answer), Text(answer, "message"));
}

void CVornicRestAPI::ReceiveCreateContactsGroupResponse()
{
	const QJsonObject answer = TakeAnswer(true);
	emit CreateContactsGroupFinished(Status(answer), Text(answer, "message"), Text(answer, "group_guid"));
}

void CVornicRestAPI::ReceiveUpdateContactsGroupResponse()
{
	const QJsonObject answer = TakeAnswer(true);
	emit UpdateContactsGroupFinished(Status(answer), Text(answer, "message"));
}

void CVornicRestAPI::ReceiveRemoveContactAndGroupResponse()
{
	const QJsonObject answer = TakeAnswer(true);
	emit RemoveContactAndGroupFinished(Status(answer), Text(answer, "message"));
}

void CVornicRestAPI::SendGetLibraryItemsDownloadLinksRequest(QString accessToken, QJsonArray guids, bool materialLibrary, QString version)
{
	SRequest request;
	// PUT, so that the list of guids can travel in the body.
	request.verb = EVerb::Put;
	request.path = "/tessary/libraries";
	request.accessToken = accessToken.isNull() ? QString("") : accessToken;
	request.body = {{"guids", guids}, {"is_material_library", materialLibrary}, {"version", version}};
	Send(request, &CVornicRestAPI::ReceiveLibraryItemsDownloadLinksResponse);
}

void CVornicRestAPI::SendCanShareRequest(QString accessToken, int fileSize, QString fileName, QString fileType, bool upload,
	QString systemType)
{
	SRequest request;
	request.path = "/content/upload/download/v1";
	request.accessToken = accessToken.isNull() ? QString("") : accessToken;
	// The size is sent as text: 2048 becomes "2048".
	request.body = {{"file_size", QString::number(fileSize)}, {"filename", fileName}, {"file_type", fileType}, {"upload", upload}};
	// The field is left out entirely when no system type is given.
	if (!systemType.isEmpty())
		request.body.insert("system_type", systemType);
	Send(request, &CVornicRestAPI::ReceiveCanShareResponse);
}

// Sends no access token; the key in the body takes its place in the request.
void CVornicRestAPI::SendCanDownloadRequest(QString key, QString url)
{
	SRequest request;
	request.path = "/content/can/download";
	request.body = {{"secret_key", key}, {"url", url}};
	Send(request, &CVornicRestAPI::ReceiveCanDownloadResponse);
}

void CVornicRestAPI::ReceiveLibraryItemsDownloadLinksResponse()
{
	const QJsonObject answer = TakeAnswer(false);
	// A whole number within 32 bits, else 0.
	const QJsonValue size = answer.value("total_size");
	int totalSize = 0;
	if (size.isDouble())
	{
		const double value = size.toDouble();
		// The range is tested before the cast, because converting a double that does not fit an
		// int is undefined. 1500 stays 1500, while 12.5, 3000000000 and the text "1500" give 0.
		if (std::isfinite(value) && value == std::floor(value) && value >= std::numeric_limits<int>::min() &&
			value <= std::numeric_limits<int>::max())
			totalSize = static_cast<int>(value);
	}
	emit GetLibraryItemsDownloadLinksFinished(Status(answer), Text(answer, "message"), answer.value("data").toArray(), totalSize,
		Text(answer, "bucket_name"), Text(answer, "region"));
}

void CVornicRestAPI::ReceiveCanShareResponse()
{
	const QJsonObject answer = TakeAnswer(false);
	// Fields that a refused answer lacks arrive as empty texts, so receivers should test the
	// status first.
	emit CanShareFinished(Status(answer), Text(answer, "message"), TokenFlag(answer), Text(answer, "bucket_name"),
		Text(answer, "uploading_downloading_path"), Text(answer, "aws_access_key_id"), Text(answer, "aws_secret_access_key"),
		Text(answer, "region"));
}

void CVornicRestAPI::ReceiveCanDownloadResponse()
{
	const QJsonObject answer = TakeAnswer(false);
	emit CanDownloadFinished(Status(answer), Text(answer, "message"));
}

// Common end of the failed requests made through Send. CapReply can also trigger it on a reply
// that has already finished.
void CVornicRestAPI::OnNetworkError(QNetworkReply::NetworkError networkError)
{
	auto* reply = qobject_cast<QNetworkReply*>(sender());
	// Text and address are taken while the reply is at hand; without a sender the generic text
	// stands in.
	const QString text = reply ? Vornic::ReplyErrorText(reply) : QStringLiteral("Network error");
	const QString address = reply ? Vornic::AddressForLog(reply->url()) : QString();
	qDebug() << address << text << QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(networkError);
	CVornicRestUtils::WriteLog("Network Error URL: " + address + "\n", true);
	CVornicRestUtils::WriteLog("Network Error: " + text + "\n", true);
	CVornicRestUtils::WriteLog("Network Error Code: " + QString::number(static_cast<int>(networkError)) + "\n", true);
	if (reply)
	{
		// Removes the connection to the answer slot before Qt emits finished, so a failed request
		// does not also report an answer.
		disconnect(reply, nullptr, nullptr, nullptr);
		reply->deleteLater();
	}
	// Comes last, when the reply is already detached, and carries only the text, not which request
	// failed.
	emit NetworkError(text);
}
