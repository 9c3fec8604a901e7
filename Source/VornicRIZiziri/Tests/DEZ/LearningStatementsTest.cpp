// Learning statements: the JSON a statement record becomes (unset parts left out, keys as xAPI
// names them), durations, statement addresses, activity ids as IRIs, and the client's lifecycle.
#include "DEZ/VornicxAPI.h"
#include "DEZ/VornicLMSLaunch.h"

#include "Dom/JsonObject.h"
#include "Dom/JsonValue.h"
#include "HAL/PlatformProcess.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
	// The converted buffer is a temporary that lives only to the end of the full expression, so it
	// is copied into a std::string before it can be used in comparisons and messages.
	std::string Utf8(const FString& Text)
	{
		return std::string(TCHAR_TO_UTF8(*Text));
	}

	// A JSON value as text with the members of every object in key order, so that two objects compare
	// by content.
	std::string Canonical(const TSharedPtr<FJsonValue>& Value)
	{
		switch (Value->Type)
		{
		case EJson::Object:
		{
			TArray<FString> Keys;
			Value->AsObject()->Values.GetKeys(Keys);
			// JSON members have no order, so two equal objects may list them differently. Sorting
			// gives both the same text.
			Keys.Sort();
			std::string Text = "{";
			for (const FString& Key : Keys)
			{
				// A length above 1 means something already follows the opening brace, so the comma
				// goes before every member but the first: {"a":1,"b":2}. Nested values go through
				// the same function, so inner objects are sorted too.
				Text += (Text.size() > 1 ? "," : "") + ("\"" + Utf8(Key) + "\":") + Canonical(Value->AsObject()->Values.FindRef(Key));
			}
			return Text + "}";
		}
		case EJson::Array:
		{
			std::string Text = "[";
			// Items stay in their own order, since order carries meaning in a JSON array: [1,2]
			// and [2,1] compare as different.
			for (const TSharedPtr<FJsonValue>& Item : Value->AsArray())
			{
				Text += (Text.size() > 1 ? "," : "") + Canonical(Item);
			}
			return Text + "]";
		}
		case EJson::String:
			// The quotes keep the string "0" apart from the number 0.
			return "\"" + Utf8(Value->AsString()) + "\"";
		case EJson::Number:
		{
			char Buffer[64];
			// Nine significant digits tell any two floats apart, and the result always fits the
			// buffer. The numbers used in the cases, 7.5 and 0, are held exactly by a float, so
			// they print the same whether they came from a statement or from the expected text.
			std::snprintf(Buffer, sizeof(Buffer), "%.9g", Value->AsNumber());
			return Buffer;
		}
		case EJson::Boolean:
			return Value->AsBool() ? "true" : "false";
		default:
			return "null";
		}
	}

	std::string Canonical(const FString& JsonText)
	{
		TSharedPtr<FJsonValue> Value;
		// The switch in the other overload dereferences the value unchecked, so a null one has to
		// stop here. The marker text returned instead shows the offending input in the failure
		// message.
		if (!FJsonSerializer::Deserialize(TJsonReaderFactory<TCHAR>::Create(JsonText), Value) || !Value)
		{
			return "<not JSON: " + Utf8(JsonText) + ">";
		}
		return Canonical(Value);
	}

	// Takes a statement through both steps in turn, first the conversion to JSON and then
	// ValidateStatement, which receives the statement as well as its JSON. The cases therefore
	// check the combined result, not either step alone.
	std::string Sent(const FVRxAPIStatement& Statement)
	{
		const TSharedRef<FJsonObject> Body = FVornicxAPI::ValidateStatement(Statement, FVornicxAPI::StatementToGenericJson(Statement));
		return Canonical(MakeShared<FJsonValueObject>(Body));
	}

	// The shared client starts every test uninitialised, with no identifiers.
	class FxAPIClientTest : public ::testing::Test
	{
	protected:
		void SetUp() override { Reset(); }
		void TearDown() override { Reset(); }
		// Runs before and after each test because FVornicxAPI::Get() hands every test the same
		// client. Initialising first means the shutdown acts on an initialised client, whatever
		// state the last test left.
		static void Reset()
		{
			FVornicxAPI& Client = FVornicxAPI::Get();
			Client.InitxAPIData(TEXT("http://127.0.0.1:1/xapi"), TEXT("Basic x"));
			Client.ShutDownxAPI();
			// Shutting down keeps the attempt identifier, as the lifecycle test checks, so the
			// identifiers and organisation settings are put back by hand.
			Client.SetMainActivityGUID(FString());
			Client.SetAttemptGUID(FString());
			Client.bWriteOrganizationID = false;
			Client.OrganizationID = -1;
		}
	};

	// A record store that refuses connections at once.
	const TCHAR* const ClosedStore = TEXT("http://127.0.0.1:1/xapi");
}

// Each case fills a few fields of a default statement and compares the whole body, so a part that
// should have been left out fails the case as surely as a missing one.
TEST(LearningStatements, UnsetPartsAreLeftOutAndKeysKeepTheirXapiNames)
{
	struct FCase
	{
		const char* Name;
		std::function<void(FVRxAPIStatement&)> Fill;
		const char* Expected;
	};
	// The result flags are integers whose unset state differs from 0: 0 is written as false, 7 as
	// true, and an untouched flag does not appear. Scores work alike, so a minimum of 0 is written
	// while the untouched raw score is not.
	const FCase Cases[] = {
		{"default statement", [](FVRxAPIStatement&) {}, "{}"},
		{"success 0", [](FVRxAPIStatement& S) { S.result.success = 0; }, R"({"result":{"success":false}})"},
		{"success 7", [](FVRxAPIStatement& S) { S.result.success = 7; }, R"({"result":{"success":true}})"},
		{"completion 1, success unset", [](FVRxAPIStatement& S) { S.result.completion = 1; }, R"({"result":{"completion":true}})"},
		{"raw only", [](FVRxAPIStatement& S) { S.result.score.raw = 7.5f; }, R"({"result":{"score":{"raw":7.5}}})"},
		{"score 0 is set", [](FVRxAPIStatement& S) { S.result.score.min = 0.0f; }, R"({"result":{"score":{"min":0}}})"},
		{"duration only", [](FVRxAPIStatement& S) { S.result.duration = TEXT("PT5S"); }, R"({"result":{"duration":"PT5S"}})"},
		{"older account name", [](FVRxAPIStatement& S) { S.actor.account.accountName = TEXT("acct"); }, R"({"actor":{"account":{"name":"acct"}}})"},
		{"older home page wins",
			[](FVRxAPIStatement& S) {
				// Both home page fields are filled. The value of accountServiceHomePage comes out,
				// under the key homePage.
				S.actor.account.homePage = TEXT("https://a.example");
				S.actor.account.accountServiceHomePage = TEXT("https://b.example");
				S.actor.account.name = TEXT("n");
			},
			R"({"actor":{"account":{"homePage":"https://b.example","name":"n"}}})"},
		{"mbox only", [](FVRxAPIStatement& S) { S.actor.mbox = TEXT("mailto:a@example.org"); }, R"({"actor":{"mbox":"mailto:a@example.org"}})"},
		{"verb display only", [](FVRxAPIStatement& S) { S.verb.display.Add(TEXT("en-US"), TEXT("did")); }, R"({"verb":{"display":{"en-US":"did"}}})"},
		{"registration only", [](FVRxAPIStatement& S) { S.context.registration = TEXT("reg"); }, R"({"context":{"registration":"reg"}})"},
		{"one parent",
			[](FVRxAPIStatement& S) { S.context.contextActivities.parent.Add({TEXT("https://x.example/a"), TEXT("Activity")}); },
			R"({"context":{"contextActivities":{"parent":[{"id":"https://x.example/a","objectType":"Activity"}]}}})"},
		{"category item with a type",
			[](FVRxAPIStatement& S) {
				// The item's objectType is not set here, so its key must be missing from the
				// expected text, unlike in the parent case above.
				FVRxAPIContextActivitiesCategoryItem Item;
				Item.id = TEXT("https://x.example/c");
				Item.definition.type = TEXT("https://x.example/t");
				S.context.contextActivities.category.Add(Item);
			},
			R"({"context":{"contextActivities":{"category":[{"definition":{"type":"https://x.example/t"},"id":"https://x.example/c"}]}}})"},
		{"object type only", [](FVRxAPIStatement& S) { S.object.objectType = TEXT("Activity"); }, R"({"object":{"objectType":"Activity"}})"},
		{"extensions only", [](FVRxAPIStatement& S) { S.object.definition.extensions.Add(TEXT("https://x.example/k"), TEXT("v")); },
			R"({"object":{"definition":{"extensions":{"https://x.example/k":"v"}}}})"},
		{"choices and patterns",
			[](FVRxAPIStatement& S) {
				S.object.id = TEXT("https://x.example/q");
				S.object.definition.interactionType = TEXT("choice");
				// The pattern is one string, delimiter included, and must come out as a single
				// array element rather than be split into a and c.
				S.object.definition.correctResponsesPattern.Add(TEXT("a[,]c"));
				FVRxAPIObjectDefinitionChoicesItem Choice;
				Choice.id = TEXT("a");
				Choice.description.Add(TEXT("en-US"), TEXT("A"));
				S.object.definition.choices.Add(Choice);
			},
			R"({"object":{"definition":{"choices":[{"description":{"en-US":"A"},"id":"a"}],"correctResponsesPattern":["a[,]c"],"interactionType":"choice"},"id":"https://x.example/q"}})"},
		{"authority name only", [](FVRxAPIStatement& S) { S.authority.name = TEXT("store"); }, R"({"authority":{"name":"store"}})"},
		{"statement id and version", [](FVRxAPIStatement& S) { S.id = TEXT("id-1"); S.version = TEXT("1.0.0"); }, R"({"id":"id-1","version":"1.0.0"})"},
	};
	for (const FCase& Case : Cases)
	{
		FVRxAPIStatement Statement;
		Case.Fill(Statement);
		// The expected text goes through Canonical as well, so its members may be written in any
		// order.
		EXPECT_EQ(Sent(Statement), Canonical(FString(UTF8_TO_TCHAR(Case.Expected)))) << Case.Name;
	}
}

TEST(LearningStatements, DurationsAndStatementAddresses)
{
	// Larger units appear only once the value exceeds them: 60 stays PT60S while 61 becomes
	// PT1M1S, and 3600 stays PT60M0S while 3601 becomes PT1H0M1S. Negative values give PT0S. The
	// last row needs 64-bit arithmetic: 1099511627776 seconds are 305419896 hours with 2176
	// seconds over, which is 36 minutes and 16 seconds.
	const std::pair<int64, const char*> Durations[] = {
		{0, "PT0S"}, {60, "PT60S"}, {61, "PT1M1S"}, {3600, "PT60M0S"}, {3601, "PT1H0M1S"}, {3725, "PT1H2M5S"}, {-5, "PT0S"},
		{int64(MIN_int32), "PT0S"}, {int64(1) << 40, "PT305419896H36M16S"},
	};
	for (const auto& [Seconds, Expected] : Durations)
	{
		EXPECT_EQ(Utf8(FVornicxAPI::ConvertToIsoTime(Seconds)), Expected) << Seconds;
	}

	// The segment is added with exactly one slash, whether or not the address ends in one. An
	// address that already ends in it, in any letter case and even with a trailing slash, comes
	// back unchanged.
	const std::pair<const TCHAR*, const TCHAR*> Endpoints[] = {
		{TEXT("https://lrs.example/xapi"), TEXT("https://lrs.example/xapi/statements")},
		{TEXT("https://lrs.example/xapi/"), TEXT("https://lrs.example/xapi/statements")},
		{TEXT("https://lrs.example/xAPI/STATEMENTS/"), TEXT("https://lrs.example/xAPI/STATEMENTS/")},
		{TEXT("https://lrs.example/statements"), TEXT("https://lrs.example/statements")},
	};
	for (const auto& [Given, Expected] : Endpoints)
	{
		EXPECT_EQ(FVornicxAPI::NormaliseEndpoint(Given), FString(Expected)) << Utf8(Given);
	}

	// Text before an @ is user information, so the host in that row is lrs.example, and plain http
	// to it is refused. An https address still needs a host.
	const std::pair<const TCHAR*, bool> Accepted[] = {
		{TEXT("https://lrs.example/xapi"), true},
		{TEXT("http://127.0.0.1:8080/xapi"), true},
		{TEXT("http://localhost/xapi"), true},
		{TEXT("http://[::1]:9/xapi"), true},
		{TEXT("http://lrs.example/xapi"), false},
		{TEXT("http://127.0.0.1@lrs.example/xapi"), false},
		{TEXT("http://127.0.0.1.lrs.example/xapi"), true},
		{TEXT("file:///etc/passwd"), false},
		{TEXT("ftp://lrs.example/"), false},
		{TEXT("https://"), false},
		{TEXT(""), false},
	};
	for (const auto& [Url, bAccepted] : Accepted)
	{
		EXPECT_EQ(FVornicxAPI::IsAcceptedEndpoint(Url), bAccepted) << Utf8(Url);
	}
}

TEST(LearningStatements, ActivityIdsAreIrisWhateverTheText)
{
	// Letters become lower case and each whitespace character becomes its own hyphen, so two
	// spaces give two. Reserved characters are percent-encoded, the percent sign included, while
	// letters such as ö stay as they are because an IRI allows them.
	const std::pair<const TCHAR*, const TCHAR*> Cases[] = {
		{TEXT("Red Car"), TEXT("red-car")},
		{TEXT("Engine  Check"), TEXT("engine--check")},
		{TEXT("Is 100% safe? #1 <a>"), TEXT("is-100%25-safe%3F-%231-%3Ca%3E")},
		{TEXT("tab\there\nnew\rline"), TEXT("tab-here-new-line")},
		{TEXT("a/b\\c"), TEXT("a%2Fb%5Cc")},
		{TEXT("Größe"), TEXT("größe")},
	};
	const FString Base = FVornicxAPI::ActivityIRIBase();
	FString Iris;
	for (const auto& [Text, Expected] : Cases)
	{
		const FString Segment = FVornicxAPI::ToActivitySegment(Text);
		EXPECT_EQ(Segment, FString(Expected)) << Utf8(Text);
		// Each IRI is quoted to reach the script as one argument. They are gathered first so that
		// a single Python run judges them all.
		Iris += TEXT(" \"") + Base + TEXT("main/") + Segment + TEXT("\"");
	}
	// Debian's RFC 3987 parser is the judge of what an IRI is.
	const FString Script = TEXT("-c \"import sys, rfc3987; bad = [a for a in sys.argv[1:] if rfc3987.match(a, rule='IRI') is None]; print(bad); sys.exit(1 if bad else 0)\"");
	// Starting from -1 means an exit code that was never filled in cannot pass for success.
	int32 Code = -1;
	FString Out;
	FString Err;
	ASSERT_TRUE(FPlatformProcess::ExecProcess(TEXT("/usr/bin/python3"), *(Script + Iris), &Code, &Out, &Err));
	// The script exits with 1 and prints the rejected IRIs. A Python error, such as a module that
	// cannot be imported, also gives a non-zero code, and its text arrives in Err.
	EXPECT_EQ(Code, 0) << Utf8(Out) << Utf8(Err);
}

// The steps build on one another: refused before initialisation, refused for a bad address,
// initialised, learner replaced, request sent, shut down twice. Moving one changes what the later
// checks see.
TEST_F(FxAPIClientTest, InitialisationStampingAndShutDown)
{
	FVornicxAPI& Client = FVornicxAPI::Get();
	EXPECT_FALSE(Client.RequestxAPI(MakeShared<FxAPICommand>())) << "uninitialised";

	EXPECT_FALSE(Client.InitxAPIData(TEXT("http://lrs.example/xapi"), TEXT("Basic k")));
	EXPECT_FALSE(Client.IsInitialized()) << "plain http off the loopback address is refused";

	ASSERT_TRUE(Client.InitxAPIData(ClosedStore, TEXT("Basic k"), TEXT(R"({"name":"Ada","mbox":"mailto:ada@example.org","account":{"homePage":"https://h.example"}})"),
		TEXT("reg-1"), TEXT(R"({"contextActivities":{"parent":[{"id":"https://x.example/p"}]}})")));
	EXPECT_EQ(Client.GetEndpoint(), TEXT("http://127.0.0.1:1/xapi/statements"));
	EXPECT_EQ(Client.GetActor().name, TEXT("Ada"));
	EXPECT_EQ(Client.GetActor().account.homePage, TEXT("https://h.example"));
	// The context JSON holds no registration, so this value comes from the separate argument.
	EXPECT_EQ(Client.GetContext().registration, TEXT("reg-1"));
	ASSERT_EQ(Client.GetContext().contextActivities.parent.Num(), 1);

	// A later learner replaces the whole record; text that is not JSON leaves it.
	Client.SetActorData(TEXT(R"({"name":"Bo"})"));
	EXPECT_EQ(Client.GetActor().name, TEXT("Bo"));
	// The first learner had an mbox and the second has none, so an empty one shows that the
	// records were not merged.
	EXPECT_TRUE(Client.GetActor().mbox.IsEmpty());
	Client.SetActorData(TEXT("not json"));
	EXPECT_EQ(Client.GetActor().name, TEXT("Bo"));

	// The statement goes out with the client's learner and registration.
	const TSharedPtr<FxAPICommand> Command = MakeShared<FxAPICommand>();
	// Values that differ from the client's own show that they are overwritten, not merely filled
	// in when empty.
	Command->Statement.actor.name = TEXT("Someone Else");
	Command->Statement.context.registration = TEXT("other");
	Command->Statement.verb.id = TEXT("http://adlnet.gov/expapi/verbs/answered");
	// The store refuses connections, so true means the request was made, not that it was
	// delivered.
	EXPECT_TRUE(Client.RequestxAPI(Command));
	// The client's context also holds a parent activity, yet only its registration appears in the
	// body.
	EXPECT_EQ(Canonical(Client.GetLastRequestBody()),
		Canonical(TEXT(R"({"actor":{"name":"Bo"},"context":{"registration":"reg-1"},"verb":{"id":"http://adlnet.gov/expapi/verbs/answered"}})")));
	EXPECT_FALSE(Client.GetLastRequestBody().Contains(TEXT("Basic k"))) << "the authorisation travels in the header only";

	Client.SetAttemptGUID(TEXT("attempt-1"));
	Client.ShutDownxAPI();
	EXPECT_FALSE(Client.IsInitialized());
	EXPECT_TRUE(Client.GetActor().IsEmpty());
	EXPECT_TRUE(Client.GetEndpoint().IsEmpty());
	// This is the command accepted above, so only the client's state can be the reason for the
	// refusal.
	EXPECT_FALSE(Client.RequestxAPI(Command));
	Client.ShutDownxAPI();
	EXPECT_EQ(Client.GetAttemptGUID(), TEXT("attempt-1"));
}

TEST_F(FxAPIClientTest, LaunchStatementNeedsALearnerAndCarriesTheAttempt)
{
	FVornicxAPI& Client = FVornicxAPI::Get();
	ASSERT_TRUE(Client.InitxAPIData(ClosedStore, TEXT("Basic k")));
	Client.SetMainActivityGUID(TEXT("lesson-1"));
	Client.SetAttemptGUID(TEXT("attempt-1"));
	// The last body may survive from an earlier request, so the check is that it does not change,
	// not that it is empty.
	const FString Before = Client.GetLastRequestBody();
	Client.SendLaunch(TEXT("Valves"));
	EXPECT_EQ(Client.GetLastRequestBody(), Before) << "no learner: nothing is sent";

	Client.SetActorData(TEXT(R"({"objectType":"Agent","mbox":"mailto:ada@example.org"})"));
	Client.SendLaunch(TEXT("Valves"));
	const FString Base = FVornicxAPI::ActivityIRIBase();
	// The base address fills both placeholders: it prefixes the activity id, giving the base
	// followed by lesson-1, and the extension key for the attempt.
	const FString Expected = FString::Printf(TEXT(R"({"actor":{"objectType":"Agent","mbox":"mailto:ada@example.org"},)")
		TEXT(R"("verb":{"id":"http://adlnet.gov/expapi/verbs/launched","display":{"en-US":"launched"}},)")
		TEXT(R"("object":{"id":"%slesson-1","objectType":"Activity","definition":{"name":{"en-US":"Valves"},"extensions":{"%sattempt_id":"attempt-1"}}}})"),
		*Base, *Base);
	EXPECT_EQ(Canonical(Client.GetLastRequestBody()), Canonical(Expected));

	// The exact comparison above ran with this flag off, which shows that the organisation is left
	// out by default.
	Client.bWriteOrganizationID = true;
	Client.OrganizationID = 42;
	Client.SendLaunch(TEXT("Valves"));
	// The number 42 is written as a string. The search runs on the raw body, so it also relies on
	// there being no space after the colon.
	EXPECT_TRUE(Client.GetLastRequestBody().Contains(FString::Printf(TEXT(R"("%sorganization_id":"42")"), *Base)));
}

TEST(LearningStatements, LaunchLinkValues)
{
	struct FCase
	{
		const TCHAR* Link;
		bool bOffline;
		const TCHAR* Title;
	};
	// Keys match in any letter case, values are percent-decoded, and the last pair with a given
	// key wins, so "two" replaces "one". A link without a question mark is read as pairs from its
	// start.
	const FCase Cases[] = {
		{TEXT("vornic://open?LMS_OFFLINE=TRUE&lesson_title=Pump%20Basics"), true, TEXT("Pump Basics")},
		{TEXT("vornic://open?lms_offline=0&lesson_title=A"), false, TEXT("A")},
		{TEXT("vornic://open?lms_offline&lesson_title"), false, TEXT("")},
		{TEXT("x?lesson_title=one&LESSON_TITLE=two"), false, TEXT("two")},
		{TEXT("lms_offline=1&lesson_title=whole"), true, TEXT("whole")},
		// A piece without "=" is no pair: it overrides nothing.
		{TEXT("x?lms_offline=1&lms_offline"), true, TEXT("")},
		{TEXT("x?lesson_title=kept&lesson_title&&"), false, TEXT("kept")},
	};
	for (const FCase& Case : Cases)
	{
		const FVornicLMSLaunch Launch = FVornicLMSLaunch::FromUrl(Case.Link);
		EXPECT_EQ(Launch.bLMSOffline, Case.bOffline) << Utf8(Case.Link);
		EXPECT_EQ(Launch.LessonTitle, FString(Case.Title)) << Utf8(Case.Link);
	}
	// The title is set but the offline flag is not, and the empty object shows that a title alone
	// writes nothing.
	FVornicLMSLaunch Online;
	Online.LessonTitle = TEXT("kept out");
	const TSharedPtr<FJsonObject> Json = MakeShared<FJsonObject>();
	Online.WriteToJson(Json);
	EXPECT_EQ(Json->Values.Num(), 0);
}
