// The account, contacts and content requests of the REST client against the stand-in service:
// what goes out (verb, path, headers, body) and what the answers turn into.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "StandInService.h"
#include "VornicRestAPI.h"

using namespace ShowroomTest;

namespace
{

// Records one signal of the client and tells when it is emitted.
struct SpyMaker
{
	// Makes a new spy that the caller owns; Run holds it in a unique_ptr.
	std::function<QSignalSpy*(CVornicRestAPI*)> spy;
	// Calls the callback at each emission for as long as the context object lives.
	std::function<QMetaObject::Connection(CVornicRestAPI*, QObject*, std::function<void()>)> watch;
};

// The signals have different argument lists and so different pointer types. Wrapping the pointer
// in two std::function objects gives them one type, which lets a single table hold requests that
// end in different signals.
template <typename Signal>
SpyMaker SpyOn(Signal signal)
{
	return {[signal](CVornicRestAPI* rest) { return new QSignalSpy(rest, signal); },
		[signal](CVornicRestAPI* rest, QObject* context, std::function<void()> callback) {
			// The lambda takes no parameters, which Qt allows for a signal with any argument list;
			// the values themselves are read from the spy.
			return QObject::connect(rest, signal, context, [callback]() { callback(); });
		}};
}

// What the client emitted during one Run.
struct Exchange
{
	// One argument list per emission of the watched signal, so its size tells how often the
	// request was reported.
	QList<QVariantList> emitted;
	QList<QString> networkErrors;
	QList<QString> tokenProblems;
	// Emission order of the token problem and the request's own signal.
	QStringList order;
};

class RestRequests : public ::testing::Test
{
protected:
	void SetUp() override
	{
		App();
		// The address is empty when the process did not start or did not print its port in time. A
		// fatal failure in SetUp makes the test body be skipped.
		ASSERT_FALSE(service.address().isEmpty()) << "python3 stand-in service did not start";
		rest = CVornicRestAPI::getInstance(nullptr);
		// A static member: it must be set anew for each test, because the previous test's service
		// is gone.
		CVornicRestUtils::m_hostAddress = service.address();
	}

	// Sends one request and waits for its end, then a little longer so that a second report shows.
	Exchange Run(const std::function<void()>& send, const SpyMaker& spyOn)
	{
		Exchange result;
		// Created before send() so that an emission from inside the call is counted as well.
		std::unique_ptr<QSignalSpy> spy(spyOn.spy(rest));
		QEventLoop loop;
		// Used for the request's own signal and for a network error, whichever ends the request.
		auto finish = [&loop]() { QTimer::singleShot(300, &loop, &QEventLoop::quit); };
		const QMetaObject::Connection connections[] = {
			QObject::connect(rest, &CVornicRestAPI::NetworkError, &loop,
				[&](QString text) {
					result.networkErrors.append(text);
					finish();
				}),
			QObject::connect(rest, &CVornicRestAPI::AccessTokenProblem, &loop,
				[&](QString text) {
					// A token problem does not end the wait, because the request's own signal is
					// expected after it. Its place in the order list shows which of the two came
					// first.
					result.tokenProblems.append(text);
					result.order.append("token");
				}),
			spyOn.watch(rest, &loop,
				[&]() {
					result.order.append("signal");
					finish();
				}),
		};
		send();
		// The limit for a request that never ends; the empty result then fails the caller's size
		// check.
		QTimer::singleShot(15000, &loop, &QEventLoop::quit);
		loop.exec();
		// The client lives on after this call, but the lambdas write into its locals.
		for (const auto& connection : connections)
			QObject::disconnect(connection);
		for (const QVariantList& arguments : *spy)
			result.emitted.append(arguments);
		return result;
	}

	StandInService service;
	CVornicRestAPI* rest = nullptr;
};

// One row of a request table: the call to make, the exact request that must reach the service, the
// answer to give and the signal arguments that must come out of it.
struct RequestCase
{
	const char* name;
	std::function<void(CVornicRestAPI*)> send;
	SpyMaker spy;
	const char* method;
	const char* path;
	// Null: the request carries no "Authorization" header.
	const char* authorization;
	// The exact body; null for a request without one.
	const char* body;
	// An object, or a plain text that stands for an answer which is not a JSON object.
	QJsonValue answer;
	// The arguments of the watched signal, in the signal's order.
	QVariantList expected;
	// Rows leave this out unless the answer must also raise AccessTokenProblem; those end with an
	// extra true.
	bool tokenProblem = false;
};

// Plays one row. The request is passed in as a callback because Run belongs to the fixture and
// this is a free function. A failing ASSERT returns from here only, so the loop over the table
// goes on with the next row, and the row's name in the message tells which one failed.
void Check(StandInService& service, const RequestCase& c, const std::function<Exchange()>& run)
{
	// Clears the request log first, so that the count of one request below is about this row
	// alone.
	service.forgetRequests();
	// The key is the verb and the path, such as "POST /user/logout". Rows with the same key, like
	// the three logins, replace each other's answer, so it must be set before the request is sent.
	service.answer(QString(c.method) + " " + c.path, c.answer);
	const Exchange exchange = run();
	ASSERT_EQ(exchange.emitted.size(), 1) << c.name;
	EXPECT_EQ(exchange.emitted[0], c.expected) << c.name;
	EXPECT_TRUE(exchange.networkErrors.isEmpty()) << c.name;
	EXPECT_EQ(exchange.tokenProblems.size(), c.tokenProblem ? 1 : 0) << c.name;
	if (c.tokenProblem)
	{
		// Listeners must hear of the token problem before they get the request's result.
		EXPECT_EQ(exchange.order, (QStringList {"token", "signal"})) << c.name;
	}
	const QList<StandInRequest> requests = service.requests();
	ASSERT_EQ(requests.size(), 1) << c.name;
	EXPECT_EQ(requests[0].method, c.method) << c.name;
	EXPECT_EQ(requests[0].path, c.path) << c.name;
	EXPECT_EQ(requests[0].header("Content-Type"), "application/json") << c.name;
	if (c.authorization)
	{
		EXPECT_EQ(requests[0].header("Authorization"), c.authorization) << c.name;
	}
	else
	{
		EXPECT_TRUE(requests[0].header("Authorization").isNull()) << c.name;
	}
	// Compared byte for byte. QJsonObject keeps its keys sorted, so the expected texts in the
	// tables list them alphabetically and without spaces. A null body in the row means that the
	// received one must be empty.
	EXPECT_EQ(requests[0].body, QByteArray(c.body ? c.body : "")) << c.name;
}

// Text that does not parse, like "<html>", becomes a JSON string instead of an object. A top-level
// array would turn into an empty object, since object() returns one for a document that holds
// something else.
QJsonValue Json(const char* text)
{
	const QJsonDocument document = QJsonDocument::fromJson(text);
	return document.isNull() ? QJsonValue(QString::fromUtf8(text)) : QJsonValue(document.object());
}

} // namespace

TEST_F(RestRequests, AccountRequestsAndAnswers)
{
	const QJsonObject profile {{"name", "Ada"}};
	// Several rows pin how strictly answers are read. A status of "true" as text or 1 as a number
	// counts as false, and the number 7 as user_guid gives an empty text. Absent fields also
	// become false or empty. A message that mentions a login raises no token problem for these
	// account requests, not even with token_expired set, as the "change" row shows: the flag is
	// handed on as a signal argument.
	const RequestCase cases[] = {
		{"login", [](CVornicRestAPI* r) { r->SendLoginRequestV3("e@x", "pw", "app", "1.0", "src"); },
			SpyOn(&CVornicRestAPI::LoginFinished), "POST", "/user/v3/login", nullptr,
			R"({"application_name":"app","email":"e@x","password":"pw","source":"src","version":"1.0"})",
			Json(R"({"status":true,"message":"hi","access_token":"T","session_id":"S","user_guid":"U7","display_name":"D"})"),
			{true, "hi", "T", "S", "U7", "D"}},
		{"refused login", [](CVornicRestAPI* r) { r->SendLoginRequestV3("e", "p", "a", "v", "s"); },
			SpyOn(&CVornicRestAPI::LoginFinished), "POST", "/user/v3/login", nullptr,
			R"({"application_name":"a","email":"e","password":"p","source":"s","version":"v"})",
			Json(R"({"status":"true","message":"Please login again","user_guid":7})"), {false, "Please login again", "", "", "", ""}},
		{"login not json", [](CVornicRestAPI* r) { r->SendLoginRequestV3("e", "p", "a", "v", "s"); },
			SpyOn(&CVornicRestAPI::LoginFinished), "POST", "/user/v3/login", nullptr,
			R"({"application_name":"a","email":"e","password":"p","source":"s","version":"v"})", Json("<html>"),
			{false, "", "", "", "", ""}},
		{"logout", [](CVornicRestAPI* r) { r->SendLogoutRequest("tok"); }, SpyOn(&CVornicRestAPI::LogoutFinished), "POST",
			"/user/logout", "Bearer tok", "{}", Json(R"({"status":true,"message":"bye"})"), {true, "bye"}},
		{"reset", [](CVornicRestAPI* r) { r->SendResetPasswordRequest("e@x"); },
			SpyOn(&CVornicRestAPI::PasswordResettingFinished), "POST", "/user/reset/password", nullptr, R"({"email":"e@x"})",
			Json(R"({"status":false,"message":"login first"})"), {false, "login first", false}},
		{"change", [](CVornicRestAPI* r) { r->SendChangePasswordRequest("tok", "old", "new", "new"); },
			SpyOn(&CVornicRestAPI::PasswordChangingFinished), "PUT", "/user/update/password", "Bearer tok",
			R"({"confirm_password":"new","current_password":"old","new_password":"new"})",
			Json(R"({"status":false,"message":"m","token_expired":true})"), {false, "m", true}},
		{"register v0", [](CVornicRestAPI* r) { r->SendRegisterRequestV0("n", "e", "p", "c", "ab"); },
			SpyOn(&CVornicRestAPI::RegisterFinished), "POST", "/user/register", nullptr,
			R"({"about":"ab","confirm_password":"c","email":"e","name":"n","password":"p"})", Json(R"({"status":true})"),
			{true, ""}},
		{"register v1", [](CVornicRestAPI* r) { r->SendRegisterRequestV1("n", "e", "p", "c", "ab", "app", "2", "web"); },
			SpyOn(&CVornicRestAPI::RegisterFinished), "POST", "/user/v1/register", nullptr,
			R"({"about":"ab","application_name":"app","confirm_password":"c","email":"e","name":"n","password":"p","source":"web","version":"2"})",
			Json(R"({"status":true,"message":"ok"})"), {true, "ok"}},
		{"register v2", [](CVornicRestAPI* r) { r->SendRegisterRequestV2("n", "e", "p", "c", "web", "app", "2", false); },
			SpyOn(&CVornicRestAPI::RegisterFinished), "POST", "/user/v2/register", nullptr,
			R"({"application_name":"app","auto_confirm":false,"confirm_password":"c","email":"e","name":"n","password":"p","source":"web","version":"2"})",
			Json(R"({"status":1,"message":"no"})"), {false, "no"}},
		{"display", [](CVornicRestAPI* r) { r->SendUserDisplayRequest("tok"); }, SpyOn(&CVornicRestAPI::userDisplayFinished), "GET",
			"/user/display", "Bearer tok", nullptr, Json(R"({"status":true,"message":"","data":{"name":"Ada"}})"),
			{true, "", profile}},
	};
	// Rows take the client as a parameter; the fixture's own pointer is supplied here.
	for (const RequestCase& c : cases)
		Check(service, c, [&]() { return Run([&]() { c.send(rest); }, c.spy); });
}

// For these requests a refused answer is also tested for a token problem. It is raised by
// token_expired, as in the "contacts" row, or by a message containing "login" in whatever case, as
// with "Please LOGIN" in the "modify group" row. The extra signal comes on top of the normal one.
TEST_F(RestRequests, ContactsRequestsRunTheTokenTest)
{
	const QJsonArray people {QJsonObject {{"email", "a@x"}}};
	const QJsonArray emails {"a@x", "b@x"};
	// The group id "g 1/x" must go out as "g%201%2Fx"; with a bare slash it would become two path
	// segments. Where the answer's data is an object instead of an array, the signal carries an
	// empty array.
	const RequestCase cases[] = {
		{"groups", [](CVornicRestAPI* r) { r->SendGetUserContactGroupsRequest("tok"); },
			SpyOn(&CVornicRestAPI::GetUserContactGroupsFinished), "GET", "/group/display", "Bearer tok", nullptr,
			Json(R"({"status":true,"data":{"not":"an array"}})"), {true, "", QJsonArray()}},
		{"one group", [](CVornicRestAPI* r) { r->SendGetUserContactGroupRequest("tok", "g 1/x"); },
			SpyOn(&CVornicRestAPI::GetUserContactGroupFinished), "GET", "/group/display/g%201%2Fx", "Bearer tok", nullptr,
			Json(R"({"status":true,"contacts":[{"email":"a@x"}]})"), {true, "", "", people}},
		{"contacts", [](CVornicRestAPI* r) { r->SendGetUserContactsRequest("tok"); },
			SpyOn(&CVornicRestAPI::GetUserContactsFinished), "GET", "/contact/display", "Bearer tok", nullptr,
			Json(R"({"status":false,"message":"m","token_expired":true,"data":[{"email":"a@x"}]})"), {false, "m", people}, true},
		{"create contacts", [&](CVornicRestAPI* r) { r->SendCreateContactsRequest("tok", emails, ""); },
			SpyOn(&CVornicRestAPI::CreateContactsFinished), "POST", "/contacts/create", "Bearer tok",
			R"({"emails":["a@x","b@x"],"group_guid":""})", Json(R"({"status":true,"message":"added"})"), {true, "added"}},
		{"create group", [&](CVornicRestAPI* r) { r->SendCreateContactsGroupRequest("tok", people, "Team"); },
			SpyOn(&CVornicRestAPI::CreateContactsGroupFinished), "POST", "/group/create", "Bearer tok",
			R"({"contacts":[{"email":"a@x"}],"name":"Team"})", Json(R"({"status":true})"), {true, "", ""}},
		{"modify group", [&](CVornicRestAPI* r) { r->SendUpdateContactsGroupRequest("tok", "g1", "Team", people); },
			SpyOn(&CVornicRestAPI::UpdateContactsGroupFinished), "POST", "/group/modify", "Bearer tok",
			R"({"contacts":[{"email":"a@x"}],"guid":"g1","name":"Team"})", Json(R"({"status":false,"message":"Please LOGIN"})"),
			{false, "Please LOGIN"}, true},
		{"remove", [](CVornicRestAPI* r) { r->SendRemoveContactAndGroupRequest("tok", "contact", "c7"); },
			SpyOn(&CVornicRestAPI::RemoveContactAndGroupFinished), "PATCH", "/group/contact/remove/c7", "Bearer tok",
			R"({"type":"contact"})", Json(R"({"status":true,"message":"gone"})"), {true, "gone"}},
	};
	for (const RequestCase& c : cases)
		Check(service, c, [&]() { return Run([&]() { c.send(rest); }, c.spy); });

	// Check does not look at the "source" header that goes with creating contacts, so this request
	// is sent once more by itself.
	service.forgetRequests();
	service.answer("POST /contacts/create", QJsonValue(), 200);
	rest->SendCreateContactsRequest("tok", emails, "g2");
	// The request is already on its way; the empty send makes Run merely turn the event loop until
	// its signal arrives.
	Run([]() {}, SpyOn(&CVornicRestAPI::CreateContactsFinished));
	// Fatal, because last() must not be called on an empty list.
	ASSERT_FALSE(service.requests().isEmpty());
	EXPECT_EQ(service.requests().last().header("source"), "DEZ");
}

TEST_F(RestRequests, ContentAccessRequests)
{
	// File sizes travel as text, so 1234 becomes "1234" and -1 becomes "-1". An empty system type
	// is left out of the body, while "linux" is sent. The token_unauthorized flag is passed on as
	// an argument and raises no token problem. A total size of 42 is reported as it is, but 4.5 is
	// not a whole number and gives 0.
	const RequestCase cases[] = {
		{"can share", [](CVornicRestAPI* r) { r->SendCanShareRequest("tok", 1234, "a.zip", "zip", true, ""); },
			SpyOn(&CVornicRestAPI::CanShareFinished), "POST", "/content/upload/download/v1", "Bearer tok",
			R"({"file_size":"1234","file_type":"zip","filename":"a.zip","upload":true})",
			Json(R"({"status":true,"token_unauthorized":true,"bucket_name":"b","uploading_downloading_path":"p/","aws_access_key_id":"AK","aws_secret_access_key":"SK","region":"eu"})"),
			{true, "", true, "b", "p/", "AK", "SK", "eu"}},
		{"can share system", [](CVornicRestAPI* r) { r->SendCanShareRequest("tok", -1, "a", "t", false, "linux"); },
			SpyOn(&CVornicRestAPI::CanShareFinished), "POST", "/content/upload/download/v1", "Bearer tok",
			R"({"file_size":"-1","file_type":"t","filename":"a","system_type":"linux","upload":false})", Json("{}"),
			{false, "", false, "", "", "", "", ""}},
		{"library links", [](CVornicRestAPI* r) { r->SendGetLibraryItemsDownloadLinksRequest("tok", QJsonArray {"l1"}, true, "3"); },
			SpyOn(&CVornicRestAPI::GetLibraryItemsDownloadLinksFinished), "PUT", "/tessary/libraries", "Bearer tok",
			R"({"guids":["l1"],"is_material_library":true,"version":"3"})",
			Json(R"({"status":true,"data":[1],"total_size":42,"bucket_name":"b","region":"r"})"), {true, "", QJsonArray {1}, 42, "b", "r"}},
		{"library fraction", [](CVornicRestAPI* r) { r->SendGetLibraryItemsDownloadLinksRequest("tok", {}, false, "3"); },
			SpyOn(&CVornicRestAPI::GetLibraryItemsDownloadLinksFinished), "PUT", "/tessary/libraries", "Bearer tok",
			R"({"guids":[],"is_material_library":false,"version":"3"})", Json(R"({"status":true,"total_size":4.5})"),
			{true, "", QJsonArray(), 0, "", ""}},
	};
	for (const RequestCase& c : cases)
		Check(service, c, [&]() { return Run([&]() { c.send(rest); }, c.spy); });
}

// The HTTP code wins over the body. Both bodies hold something that could be taken for a result or
// a token problem, yet with 401 and 404 the client must emit one NetworkError and neither of the
// other signals.
TEST_F(RestRequests, HttpErrorsEndInOneNetworkError)
{
	service.answer("POST /user/v3/login", Json(R"({"status":true,"token_expired":true})"), 401);
	service.answer("GET /group/display", Json(R"({"status":false,"message":"login"})"), 404);
	for (const auto& [send, spy] : std::initializer_list<std::pair<std::function<void()>, SpyMaker>> {
			 {[&]() { rest->SendLoginRequestV3("e", "p", "a", "v", "s"); }, SpyOn(&CVornicRestAPI::LoginFinished)},
			 {[&]() { rest->SendGetUserContactGroupsRequest("tok"); }, SpyOn(&CVornicRestAPI::GetUserContactGroupsFinished)}})
	{
		const Exchange exchange = Run(send, spy);
		EXPECT_EQ(exchange.networkErrors.size(), 1);
		EXPECT_TRUE(exchange.emitted.isEmpty());
		EXPECT_TRUE(exchange.tokenProblems.isEmpty());
	}
}

TEST_F(RestRequests, ViewerLoginKeyWaitsForItsAnswer)
{
	// This request hands its key back as a return value and reports failure as a null text. The
	// two spies live through the whole test to show that none of its failures also goes out as a
	// signal.
	QSignalSpy errors(rest, &CVornicRestAPI::NetworkError);
	QSignalSpy tokens(rest, &CVornicRestAPI::AccessTokenProblem);
	service.answer("POST /user/key/generate", Json(R"({"status":true,"key":"K-123"})"));
	EXPECT_EQ(rest->RequestViewerLoginKey("tok", 10000), "K-123");
	const QList<StandInRequest> requests = service.requests();
	ASSERT_EQ(requests.size(), 1);
	EXPECT_EQ(requests[0].header("Authorization"), "Bearer tok");
	EXPECT_EQ(requests[0].body, "{}");

	// The key is present, but a false status makes it void. In the next step a 500 does the same
	// to an otherwise good answer.
	service.answer("POST /user/key/generate", Json(R"({"status":false,"key":"K-123","message":"login"})"));
	EXPECT_TRUE(rest->RequestViewerLoginKey("tok", 10000).isNull());
	service.answer("POST /user/key/generate", Json(R"({"status":true,"key":"K"})"), 500);
	EXPECT_TRUE(rest->RequestViewerLoginKey("tok", 10000).isNull());

	// The answer is held back for 3 seconds while the caller waits 300 ms. Returning within 2500
	// ms proves that the limit ended the wait and not the late answer.
	service.answer("POST /user/key/generate", Json(R"({"status":true,"key":"late"})"), 200, 3);
	QElapsedTimer clock;
	clock.start();
	EXPECT_TRUE(rest->RequestViewerLoginKey("tok", 300).isNull());
	EXPECT_LT(clock.elapsed(), 2500);
	// Turns the event loop a little, so that a signal still queued by the abandoned request would
	// show in the counts.
	QTest::qWait(100);
	EXPECT_EQ(errors.count(), 0);
	EXPECT_EQ(tokens.count(), 0);
}

TEST_F(RestRequests, TheLogShowsNoSecrets)
{
	const QString log = CVornicRestUtils::LogFilePath();
	// The log is a file shared by the tests of this run; starting without it keeps earlier lines
	// out of the checks.
	QFile::remove(log);
	// A text setting, written here in capitals to show that its case does not matter.
	CVornicRestUtils::m_writeLog = "TRUE";
	service.answer("POST /user/v3/login", Json(R"({"status":true,"access_token":"tok-SECRET","session_id":"sess-SECRET"})"));
	service.answer("POST /user/key/generate", Json(R"({"status":true,"key":"key-SECRET"})"));
	service.answer("GET /group/display", Json(R"({"status":true})"));
	Run([&]() { rest->SendLoginRequestV3("e", "pw-SECRET", "a", "v", "s"); }, SpyOn(&CVornicRestAPI::LoginFinished));
	// No answer is set for this request, so the wait is for NetworkError instead of the request's
	// own signal.
	Run([&]() { rest->SendChangePasswordRequest("tok", "old-SECRET", "new-SECRET", "new-SECRET"); },
		SpyOn(&CVornicRestAPI::NetworkError));
	EXPECT_EQ(rest->RequestViewerLoginKey("bearer-SECRET", 10000), "key-SECRET");
	Run([&]() { rest->SendGetUserContactGroupsRequest("bearer-SECRET"); }, SpyOn(&CVornicRestAPI::GetUserContactGroupsFinished));
	// Static as well: switched off again so that later tests do not write to the log.
	CVornicRestUtils::m_writeLog = "false";
	const QString text = QString::fromUtf8(ReadFile(log));
	// Shows that the log was written at all; with an empty one the search for secrets below would
	// pass without meaning. Each secret sent or received above contains the word SECRET, so one
	// search covers passwords, tokens, session and key.
	EXPECT_TRUE(text.contains("/user/v3/login --> POST: ")) << text.toStdString();
	EXPECT_TRUE(text.contains("/group/display --> GET\n")) << text.toStdString();
	EXPECT_FALSE(text.contains("SECRET")) << text.toStdString();
}

// The service address may carry a user name and password (and a query key): the request lines,
// the "Host:" line, the network error lines and the debug output show it without them.
TEST_F(RestRequests, NoLogLineShowsTheCredentialsOfTheServiceAddress)
{
	const QString log = CVornicRestUtils::LogFilePath();
	QFile::remove(log);
	// Installed before Initialize() so that the messages it writes are kept too.
	MessageCapture messages;
	const QString plain = CVornicRestUtils::m_hostAddress;
	const QString credentialed = QString(plain).replace("http://", "http://ann:pw-SECRET@");
	// Initialize() takes its settings from the environment. The variables are removed right after
	// it, so nothing later in the run picks them up.
	qputenv("VORNIC_REST_API_WRITE_LOG", "true");
	qputenv("VORNIC_REST_API_HOST", (credentialed + "/api?api_key=key-SECRET").toUtf8());
	CVornicRestUtils::Initialize();
	qunsetenv("VORNIC_REST_API_HOST");
	qunsetenv("VORNIC_REST_API_WRITE_LOG");
	CVornicRestUtils::m_hostAddress = credentialed;

	service.answer("POST /user/v3/login", Json(R"({"status":true})"));
	service.answer("GET /group/display", Json(R"({"status":false})"), 404);
	Run([&]() { rest->SendLoginRequestV3("e", "p", "a", "v", "s"); }, SpyOn(&CVornicRestAPI::LoginFinished));
	const Exchange failed = Run([&]() { rest->SendGetUserContactGroupsRequest("tok"); }, SpyOn(&CVornicRestAPI::GetUserContactGroupsFinished));
	// Both statics are put back before the first check, because a failing ASSERT would leave the
	// test early.
	CVornicRestUtils::m_writeLog = "false";
	CVornicRestUtils::m_hostAddress = plain;

	const QString text = QString::fromUtf8(ReadFile(log));
	const QString shown = messages.Lines().join("\n") + "\n" + failed.networkErrors.join("\n");
	// The user name and password disappear from the address altogether, while the query key keeps
	// its name and has its value replaced by "***".
	EXPECT_TRUE(text.contains("Host: " + plain + "/api?api_key=*** , Port: ")) << text.toStdString();
	EXPECT_TRUE(text.contains("/user/v3/login --> POST: ")) << text.toStdString();
	EXPECT_TRUE(text.contains("Network Error URL: ")) << text.toStdString();
	ASSERT_EQ(failed.networkErrors.size(), 1);
	for (const QString& written : {text, shown})
	{
		// The host must still be readable, which also proves that the text being searched is not
		// empty.
		EXPECT_TRUE(written.contains("127.0.0.1")) << written.toStdString();
		EXPECT_FALSE(written.contains("SECRET")) << written.toStdString();
	}
}

