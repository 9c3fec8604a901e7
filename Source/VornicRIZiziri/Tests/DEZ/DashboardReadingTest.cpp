// Reading the training dashboard: cards and the pool of shared notes from the attribute store's
// search (the web service's stand-in plays it), and the display time of a row.
#include "Managers/VornicDashboardPool.h"
#include "Managers/VornicDashboardSession.h"

#include "Dom/JsonObject.h"
#include "HAL/GameThread.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "Tests/GameThreadPump.h"
#include "Tools/VornicFeedbackCards.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"
#include "WebServiceStandIn.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
	// One search row: the key object and the value object written as the text the store keeps.
	std::string Row(const std::string& Key, const std::string& Value)
	{
		// Quotes and backslashes get a backslash in front, so {"a":1} is embedded as {\"a\":1}.
		// Control characters are not escaped, so a value must not hold raw line breaks. The key is
		// inserted as it is and has to be valid JSON already.
		std::string Escaped;
		for (const char C : Value)
		{
			// Both branches build a std::string because a conditional needs one common type.
			// Adding a char to a string literal directly would be pointer arithmetic.
			Escaped += (C == '"' || C == '\\') ? std::string("\\") + C : std::string(1, C);
		}
		return "{\"dynamic_key\":" + Key + ",\"value\":\"" + Escaped + "\"}";
	}

	// Joins finished rows into a search answer. An empty list gives {"results":[]}, which is a
	// valid answer with no rows.
	std::string Results(std::initializer_list<std::string> Rows)
	{
		std::string Text = "{\"results\":[";
		for (const std::string& Each : Rows)
		{
			// The text ends in '[' only before the first row, so that row gets no comma and the
			// later ones do. An empty row string would upset this.
			Text += (Text.back() == '[' ? "" : ",") + Each;
		}
		return Text + "]}";
	}

	class DashboardReading : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// The session's callbacks are delivered while the tests pump, so the test's thread is
			// made the game thread before anything is sent.
			SetGameThread();
			Session = NewObject<UVornicDashboardSession>(GetTransientPackage());
			Session->ServerUrl = UTF8_TO_TCHAR(Service.Origin().c_str());
			// The token and the write key come out as the Authorization and X-DA-Key headers,
			// which the cards test checks. SessionId has to be filled, since without it a read is
			// refused before any request.
			Session->ServerToken = TEXT("token-1");
			Session->WriteKey = TEXT("write-1");
			Session->SessionId = TEXT("sid-1");
		}
		void TearDown() override { Session->MarkAsGarbage(); }

		// Reads the pool and waits for its one answer.
		bool ReadPool(FVornicDashboardPool& Out, FString& Error)
		{
			bool bDone = false;
			bool bOk = false;
			// Out and Error are overwritten on failure too, so a pool left over from an earlier
			// read cannot be mistaken for this one's answer.
			Session->ReadPool([&](bool bRead, const FVornicDashboardPool& Got, const FString& Why) {
				EXPECT_FALSE(bDone) << "answered once";
				bDone = true;
				bOk = bRead;
				Out = Got;
				Error = Why;
			});
			EXPECT_TRUE(VornicTests::PumpUntil([&] { return bDone; }));
			return bOk;
		}

		VornicTest::FWebServiceStandIn Service;
		UVornicDashboardSession* Session = nullptr;
	};

	const std::string Search = "/attribute/search";
}

TEST_F(DashboardReading, CardsKeepOnlyNamedOnesAndSearchesSayWhyTheyFailed)
{
	// Of four rows one survives. The second has no name, the third carries its value as an object
	// where text is expected, and the fourth has text that is not JSON. A bad row is skipped and
	// does not fail the read.
	Service.SetAnswer("POST", Search, 200,
		Results({Row(R"({"kind":"card","cid":"c1"})", R"({"name":"Safety","title":"T","prompt":"P","mandatory":true})"),
			Row(R"({"kind":"card","cid":"c2"})", R"({"title":"no name"})"),
			R"({"dynamic_key":{"cid":"c3"},"value":{"name":"value is an object"}})", Row(R"({"cid":"c4"})", "not json")}));
	bool bDone = false;
	TArray<FVornicFeedbackCard> Cards;
	Session->ReadCards([&](bool bOk, const TArray<FVornicFeedbackCard>& Got, const FString&) {
		EXPECT_TRUE(bOk);
		Cards = Got;
		bDone = true;
	});
	ASSERT_TRUE(VornicTests::PumpUntil([&] { return bDone; }));
	ASSERT_EQ(Cards.Num(), 1);
	// The cid comes from the row's key object, while name, prompt and mandatory come from the
	// value text.
	EXPECT_EQ(Cards[0].Cid, TEXT("c1"));
	EXPECT_EQ(Cards[0].Prompt, TEXT("P"));
	EXPECT_TRUE(Cards[0].bMandatory);
	EXPECT_FALSE(Cards[0].bBuiltin);
	const VornicTest::FWebServiceRequest Sent = Service.Requests().back();
	EXPECT_EQ(Sent.Header("Authorization"), "Bearer token-1");
	EXPECT_EQ(Sent.Header("X-DA-Key"), "write-1");
	// The body is parsed before it is checked, so the order of its members and its spacing do not
	// matter.
	TSharedPtr<FJsonObject> Body;
	ASSERT_TRUE(FJsonSerializer::Deserialize(TJsonReaderFactory<TCHAR>::Create(UTF8_TO_TCHAR(Sent.Body.c_str())), Body));
	EXPECT_EQ(Body->GetObjectField(TEXT("dynamic_key"))->GetStringField(TEXT("kind")), TEXT("card"));
	EXPECT_EQ(Body->GetNumberField(TEXT("limit")), 500.0);

	// Three of the four failures arrive with HTTP 200, so the body has to be judged as well: an
	// object without results, JSON that is not an object, and an error code. The 401 gets its own
	// sentence about signing in.
	const struct
	{
		int Status;
		const char* Answer;
		const TCHAR* Error;
	} Failures[] = {
		{200, "{}", TEXT("the dashboard server did not answer")},
		{200, "[1,2]", TEXT("the dashboard server answered with something unreadable")},
		{200, "{\"status_code\":\"E_012034\"}", TEXT("the package's Experience Key is not valid on this server")},
		{401, "{\"status_code\":\"HTTP 401\"}", TEXT("the access token was refused - sign in to Skyvale again")},
	};
	for (const auto& Case : Failures)
	{
		Service.SetAnswer("POST", Search, Case.Status, Case.Answer);
		FString Error;
		// The flag is still true from the read before. Without this reset PumpUntil would return
		// at once and the old state would be checked.
		bDone = false;
		// Calling the search directly tests the errors shared by the readers, apart from how cards
		// are built.
		Session->SendSearch(MakeShared<FJsonObject>(), [&](bool bOk, const TArray<TSharedPtr<FJsonValue>>& Rows, const FString& Why) {
			EXPECT_FALSE(bOk);
			EXPECT_TRUE(Rows.IsEmpty());
			Error = Why;
			bDone = true;
		});
		ASSERT_TRUE(VornicTests::PumpUntil([&] { return bDone; }));
		EXPECT_EQ(Error, FString(Case.Error)) << Case.Answer;
	}

	Session->SessionId.Empty();
	bDone = false;
	Session->ReadCards([&](bool bOk, const TArray<FVornicFeedbackCard>&, const FString& Why) {
		EXPECT_FALSE(bOk);
		EXPECT_EQ(Why, TEXT("the scene is not running"));
		bDone = true;
	});
	// No pumping comes before this check, so the refusal must be delivered inside ReadCards.
	EXPECT_TRUE(bDone) << "no open run: answered at once";
}

TEST_F(DashboardReading, PoolGathersEntriesRepliesAndUsers)
{
	Service.SetAnswerWhenBodyHas("POST", Search, "\"entry\"", 200,
		Results({Row(R"({"kind":"entry","eid":"e1"})", R"({"title":"Old","stamp":"2024-05-01 09:00","card_cid":"c1","location":{"yaw":90.5},)"
												   R"("snapshots":["x",{"name":"no url"},{"url":"https://s.example/1.png"}],"strokes":[{"url":"https://s.example/s","count":3.9},{"count":8}]})"),
			Row(R"({"kind":"entry","eid":"e2"})", R"({"title":"New","stamp":"2024-05-02 09:00"})"), Row(R"({"kind":"entry"})", R"({"title":"no eid"})")}));
	// A reply whose source is "Dashboard" did not come from the viewer, and one with no source
	// did. The third names no entry and is left out, hence two replies.
	Service.SetAnswerWhenBodyHas("POST", Search, "\"reply\"", 200,
		Results({Row(R"({"rid":"r1","eid":"e1"})", R"({"text":"ok","source":"Dashboard"})"), Row(R"({"rid":"r2","eid":"e2"})", R"({"text":"mine"})"),
			Row(R"({"rid":"r3"})", R"({"text":"no entry"})")}));
	// For a repeated user_guid the later row wins, so u1 ends as "Ada L.". The user without a name
	// is not added, which leaves one.
	Service.SetAnswerWhenBodyHas("POST", Search, "\"user\"", 200,
		Results({Row(R"({"user_guid":"u1"})", R"({"name":"Ada"})"), Row(R"({"user_guid":"u1"})", R"({"name":"Ada L."})"), Row(R"({"user_guid":"u2"})", R"({})")}));

	FVornicDashboardPool Pool;
	FString Error;
	ASSERT_TRUE(ReadPool(Pool, Error)) << TCHAR_TO_UTF8(*Error);
	ASSERT_EQ(Pool.Entries.Num(), 2);
	EXPECT_EQ(Pool.Entries[0].Eid, TEXT("e2")) << "newest first";
	const FVornicDashboardEntry& Old = Pool.Entries[1];
	EXPECT_EQ(Old.When, TEXT("2024-05-01 09:00")) << "a stamp not written in UTC is shown as stored";
	EXPECT_EQ(Old.Yaw, 90.5f);
	// Of three snapshots, the plain string and the object without a url are passed over.
	EXPECT_EQ(Old.Snapshots, TArray<FString>{TEXT("https://s.example/1.png")});
	EXPECT_EQ(Old.StrokesUrl, TEXT("https://s.example/s"));
	// 3.9 is cut to 3, not rounded to 4. The strokes item with count 8 has no url and adds
	// nothing.
	EXPECT_EQ(Old.StrokeCount, 3);
	ASSERT_EQ(Pool.Replies.Num(), 2);
	EXPECT_FALSE(Pool.Replies[0].bFromViewer);
	EXPECT_TRUE(Pool.Replies[1].bFromViewer);
	EXPECT_EQ(Pool.Users.Num(), 1);
	EXPECT_EQ(Pool.Users.FindRef(TEXT("u1")), TEXT("Ada L."));

	// One refused search fails the whole read; an empty one does not.
	Service.ClearAnswers();
	// The entries search succeeds and the replies search is refused, which shows that one good
	// part does not save the read.
	Service.SetAnswerWhenBodyHas("POST", Search, "\"entry\"", 200, "{\"results\":[]}");
	Service.SetAnswerWhenBodyHas("POST", Search, "\"reply\"", 200, "{\"status_code\":\"E_012034\"}");
	// Serves the search whose body matches neither text above, so the refusal is the sole failure
	// in this read.
	Service.SetAnswer("POST", Search, 200, Results({}));
	EXPECT_FALSE(ReadPool(Pool, Error));
	EXPECT_EQ(Error, TEXT("the package's Experience Key is not valid on this server"));
	// Pool still held the first read's rows before this call, so empty lists show that a failed
	// read hands over an empty pool.
	EXPECT_TRUE(Pool.Entries.IsEmpty() && Pool.Replies.IsEmpty() && Pool.Users.IsEmpty());
	Service.ClearAnswers();
	Service.SetAnswer("POST", Search, 200, Results({}));
	EXPECT_TRUE(ReadPool(Pool, Error));
	EXPECT_TRUE(Pool.Entries.IsEmpty());
}

TEST(DashboardStamps, UtcStampsAreShownInTheViewersZone)
{
	// Gives back a null pointer when the text does not parse, so the cases need well-formed JSON.
	const auto Value = [](const TCHAR* Json) {
		TSharedPtr<FJsonObject> Object;
		FJsonSerializer::Deserialize(TJsonReaderFactory<TCHAR>::Create(Json), Object);
		return Object;
	};
	// "Etc/GMT-2" is two hours ahead of UTC.
	const std::pair<const TCHAR*, const TCHAR*> Cases[] = {
		{TEXT(R"({"stamp":"2024-05-01 12:30","tz":"UTC"})"), TEXT("2024-05-01 14:30")},
		{TEXT(R"({"stamp":"2024-05-01 23:30","source":"dashboard"})"), TEXT("2024-05-02 01:30")},
		{TEXT(R"({"stamp":"2024-05-01 12:30","tz":"local"})"), TEXT("2024-05-01 12:30")},
		{TEXT(R"({"stamp":"yesterday","tz":"utc"})"), TEXT("yesterday")},
	};
	for (const auto& [Json, Expected] : Cases)
	{
		// The zone is passed in, so the result does not hang on the machine's own. 12:30 becomes
		// 14:30, and 23:30 runs over midnight to 01:30 the next day. That second case has no tz
		// and counts as UTC through its source. A local stamp and one that is no date come back
		// unchanged.
		EXPECT_EQ(UVornicDashboardSession::ReadStampInZone(Value(Json), TEXT("Etc/GMT-2")), FString(Expected)) << TCHAR_TO_UTF8(Json);
	}
}
