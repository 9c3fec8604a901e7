// The learning record client against a real record store (the xapi-statements service on
// 127.0.0.1, in memory): statements are stored in the order they leave, every body passes the
// xapi-validation library and follows the published example definitions, a refusal reaches the
// sender, and the store's key and secret appear in no log line.
#include "LearningRecordStoreFixture.h"

#include "DEZ/VornicxAPI.h"

#include "Dom/JsonObject.h"
#include "Dom/JsonValue.h"
#include "HAL/GameThread.h"
#include "HAL/PlatformProcess.h"
#include "Misc/Base64.h"
#include "Misc/FileHelper.h"
#include "Misc/OutputDevice.h"
#include "Misc/OutputDeviceRedirector.h"
#include "Rest/VornicRestAPI.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "TestServers.h"
#include "Tests/GameThreadPump.h"
#include "WebServiceStandIn.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace VornicRecordStoreTests;

namespace
{
	// A statement like those the quiz sends for one question.
	FVRxAPIStatement Question(const FString& Id, const TCHAR* InteractionType, const TCHAR* Pattern, const TCHAR* Response)
	{
		// Ids and extension keys are built on this base because xAPI requires them to be IRIs; a
		// bare "attempt_id" would not be a valid key. For "pick-two" the object id is the base
		// followed by lesson-1/quiz/pick-two.
		const FString Base = FVornicxAPI::ActivityIRIBase();
		FVRxAPIStatement Statement;
		Statement.verb.id = TEXT("http://adlnet.gov/expapi/verbs/answered");
		Statement.verb.display.Add(TEXT("en-US"), TEXT("answered"));
		Statement.object.id = Base + TEXT("lesson-1/quiz/") + Id;
		Statement.object.objectType = TEXT("Activity");
		Statement.object.definition.name.Add(TEXT("en-US"), Id);
		Statement.object.definition.type = TEXT("http://adlnet.gov/expapi/activities/cmi.interaction");
		Statement.object.definition.interactionType = InteractionType;
		// The pattern is one string even when it stands for several answers: "a[,]c" means a and c
		// together, with [,] as xAPI's separator. Adding a and c as two entries would mean that
		// either one alone is correct.
		Statement.object.definition.correctResponsesPattern.Add(Pattern);
		Statement.object.definition.extensions.Add(Base + TEXT("attempt_id"), TEXT("attempt-1"));
		Statement.result.response = Response;
		// Ties the question to its lesson as the parent activity, with the pair giving its id and
		// object type.
		Statement.context.contextActivities.parent.Add({Base + TEXT("lesson-1"), TEXT("Activity")});
		return Statement;
	}
}

TEST(LearningRecordStore, StatementsAreStoredValidAndRefusalsReported)
{
	SetGameThread();
	// The REST object is shared by the whole process, so each test sets the switch itself and does
	// not rely on what ran before.
	FVornicRestAPI::Get().SetCallbacksEnabled(true);
	FRecordStore Store;
	// An empty Problem means the store has printed its port. Stopping here keeps a missing
	// installation from showing up as a row of failed requests.
	ASSERT_TRUE(Store.Problem.empty()) << Store.Problem;
	// The recorder starts before the client receives the credentials, so lines written during its
	// setup are searched for them as well.
	FLogLines Log;

	const FString Key = TEXT("quiz-key");
	const FString Secret = TEXT("quiz-secret-7781");
	// HTTP Basic joins key and secret with a colon and encodes the pair in Base64. That encoding
	// can be undone by anyone, so the log check at the end looks for the encoded form too.
	const FString Authorization = TEXT("Basic ") + FBase64::Encode(Key + TEXT(":") + Secret);
	FVornicxAPI& Client = FVornicxAPI::Get();
	// The address stops at /xAPI; the client adds /statements itself, as the requests in the later
	// tests show.
	ASSERT_TRUE(Client.InitxAPIData(Store.Url(TEXT("/xAPI")), Authorization, TEXT(R"({"objectType":"Agent","mbox":"mailto:ada@example.org","name":"Ada"})"),
		TEXT("3f1e2d4c-0000-4000-8000-00000000a001"), TEXT("{}")));
	Client.SetMainActivityGUID(TEXT("lesson-1"));
	Client.SetAttemptGUID(TEXT("attempt-1"));

	TArray<TSharedPtr<FJsonValue>> Bodies;
	Client.SendLaunch(TEXT("Valves"));
	// The client keeps just its latest body, so it has to be copied before the next statement is
	// sent.
	Bodies.Add(MakeShared<FJsonValueObject>(Parse(Client.GetLastRequestBody())));

	// Each statement leaves after the store answered the one before.
	TArray<TSharedPtr<FxAPICommand>> Commands;
	Commands.Add(MakeShared<FxAPICommand>());
	Commands.Last()->Statement = Question(TEXT("pick-two"), TEXT("choice"), TEXT("a[,]c"), TEXT("a[,]c"));
	FVRxAPIObjectDefinitionChoicesItem Choice;
	for (const TCHAR* Id : {TEXT("a"), TEXT("b"), TEXT("c")})
	{
		// One Choice is reused for the three options. Both fields are overwritten on each pass and
		// Add stores a copy, so the earlier options keep their values: id "b" is described as "B".
		Choice.id = Id;
		Choice.description = {{TEXT("en-US"), FString(Id).ToUpper()}};
		Commands.Last()->Statement.object.definition.choices.Add(Choice);
	}
	Commands.Last()->Statement.result.success = 1;
	Commands.Add(MakeShared<FxAPICommand>());
	// In a numeric interaction [:] separates the lower and upper bound, so 0[:]5 accepts anything
	// from 0 to 5, and the response 3 lies inside.
	Commands.Last()->Statement = Question(TEXT("stars"), TEXT("numeric"), TEXT("0[:]5"), TEXT("3"));
	Commands.Last()->Statement.verb.id = TEXT("http://id.tincanapi.com/verb/rated");
	Commands.Last()->Statement.verb.display = {{TEXT("en-US"), TEXT("rated")}};
	Commands.Add(MakeShared<FxAPICommand>());
	// The reference points into the command object, which the shared pointer keeps on the heap. It
	// would stay valid even if the array grew and moved its pointers.
	FVRxAPIStatement& Finish = Commands.Last()->Statement;
	Finish.verb.id = TEXT("http://activitystrea.ms/schema/1.0/complete");
	Finish.verb.display.Add(TEXT("en-US"), TEXT("completed"));
	Finish.object.id = FVornicxAPI::ActivityIRIBase() + TEXT("lesson-1/quiz");
	Finish.object.objectType = TEXT("Activity");
	Finish.result.score.min = 0.0f;
	Finish.result.score.max = 4.0f;
	Finish.result.score.raw = 2.5f;
	// The scaled score has to agree with the others: 2.5 of 4 is 0.625. xAPI also wants raw to lie
	// between min and max.
	Finish.result.score.scaled = 0.625f;
	Finish.result.success = 1;
	// 3725 seconds are 1 hour, 2 minutes and 5 seconds, so hours, minutes and seconds are all
	// filled.
	Finish.result.duration = FVornicxAPI::ConvertToIsoTime(3725);

	int32 Completed = 0;
	for (const TSharedPtr<FxAPICommand>& Command : Commands)
	{
		Command->OnComplete.BindLambda([&Completed] { ++Completed; });
		// Taken before the request, so the wait below asks for one more completion than there was,
		// whether it comes during the call or later.
		const int32 Before = Completed;
		ASSERT_TRUE(Client.RequestxAPI(Command));
		// Read before pumping, while the latest body is still sure to be this command's.
		Bodies.Add(MakeShared<FJsonValueObject>(Parse(Client.GetLastRequestBody())));
		ASSERT_TRUE(VornicTests::PumpUntil([&] { return Completed > Before; }, 20.0));
		// Completion says only that the exchange has ended. Whether the store took the statement
		// is in bStored, so both are checked.
		EXPECT_TRUE(Command->bStored) << Utf8(Client.GetLastRequestBody());
	}

	// A statement the store cannot take: the sender learns it, with the status, and the sequence goes on.
	const TSharedPtr<FxAPICommand> Refused = MakeShared<FxAPICommand>();
	// The text has no scheme and contains spaces, so it is no IRI. This body is not added to
	// Bodies, since those have to pass the validator later.
	Refused->Statement.verb.id = TEXT("not an IRI");
	bool bRefusedDone = false;
	Refused->OnComplete.BindLambda([&bRefusedDone] { bRefusedDone = true; });
	// A true result means the statement was accepted for sending. The refusal becomes known when
	// the store's answer arrives.
	ASSERT_TRUE(Client.RequestxAPI(Refused));
	ASSERT_TRUE(VornicTests::PumpUntil([&] { return bRefusedDone; }, 20.0));
	EXPECT_FALSE(Refused->bStored);
	EXPECT_EQ(Refused->ResponseCode, 400);

	// What the store holds, newest first: the launch and the three answers, with our shapes.
	TSharedPtr<FJsonObject> Answer;
	TMap<FString, FString> Headers{{TEXT("Authorization"), Authorization}, {TEXT("X-Experience-API-Version"), TEXT("1.0.0")}};
	// Asks the store directly, past the client under test, so the check rests on what was really
	// kept. Answer stays null until the response is in, which is what the wait looks for.
	FVornicRestAPI::Get().RequestRestAPI(Store.Url(TEXT("/xAPI/statements")), FVornicRestResponseDelegate::CreateLambda([&Answer](TSharedPtr<FJsonObject> Got) { Answer = Got; }),
		RequestVerb::GET, nullptr, Headers, true);
	ASSERT_TRUE(VornicTests::PumpUntil([&] { return Answer.IsValid(); }, 20.0));
	const TArray<TSharedPtr<FJsonValue>>* Stored = nullptr;
	ASSERT_TRUE(Answer->TryGetArrayField(TEXT("statements"), Stored));
	// The launch and three commands make four; a fifth would mean the refused statement was kept.
	ASSERT_EQ(Stored->Num(), 4);
	// With the newest first, index 3 is the launch, 2 is "pick-two", 1 is "stars" and 0 is the
	// finish.
	const TSharedPtr<FJsonObject> Launch = (*Stored)[3]->AsObject();
	EXPECT_EQ(Launch->GetObjectField(TEXT("verb"))->GetStringField(TEXT("id")), TEXT("http://adlnet.gov/expapi/verbs/launched"));
	EXPECT_EQ(Launch->GetObjectField(TEXT("context"))->GetStringField(TEXT("registration")), TEXT("3f1e2d4c-0000-4000-8000-00000000a001"));
	const TSharedPtr<FJsonObject> Picked = (*Stored)[2]->AsObject()->GetObjectField(TEXT("object"))->GetObjectField(TEXT("definition"));
	// The pattern must come back as one entry with its separator intact, not split into a and c.
	EXPECT_EQ(Picked->GetArrayField(TEXT("correctResponsesPattern"))[0]->AsString(), TEXT("a[,]c"));
	const TSharedPtr<FJsonObject> Rated = (*Stored)[1]->AsObject()->GetObjectField(TEXT("object"))->GetObjectField(TEXT("definition"));
	EXPECT_EQ(Rated->GetArrayField(TEXT("correctResponsesPattern"))[0]->AsString(), TEXT("0[:]5"));

	// Interaction definitions carry the members of the published examples of their kind.
	const TPair<const TCHAR*, TSharedPtr<FJsonObject>> Examples[] = {{TEXT("C09-choice.json"), Picked}, {TEXT("C16-numeric.json"), Rated}};
	for (const auto& [File, Definition] : Examples)
	{
		FString Text;
		ASSERT_TRUE(FFileHelper::LoadFileToString(Text, *(ExamplesDir() + File))) << Utf8(File);
		// The comparison is about which members a definition has, not their values, so the
		// example's own question text plays no part.
		TSet<FString> Expected = Keys(Parse(Text)->GetObjectField(TEXT("definition")));
		// Our definitions name the question instead of describing it.
		Expected.Remove(TEXT("description"));
		Expected.Add(TEXT("name"));
		Expected.Add(TEXT("extensions"));
		// Equal counts together with Includes prove the two sets are the same. Includes alone
		// would let extra members through, and the count alone would miss a swapped name.
		EXPECT_EQ(Keys(Definition).Num(), Expected.Num()) << Utf8(File);
		EXPECT_TRUE(Keys(Definition).Includes(Expected)) << Utf8(File);
	}

	FString Output;
	// The validator gets the bodies as they were sent, so members the store adds on its side
	// cannot hide a gap.
	EXPECT_EQ(Validate(Bodies, Output), 0) << Utf8(Output);
	// A control with a verb that is no IRI: without it, a validator that accepts anything would
	// let the check above pass. The expected 1 also differs from the -1 that Validate returns when
	// it cannot write its input.
	TArray<TSharedPtr<FJsonValue>> Broken{MakeShared<FJsonValueObject>(Parse(TEXT(R"({"verb":{"id":"not an IRI"}})")))};
	EXPECT_EQ(Validate(Broken, Output), 1) << "the validator finds faults";

	const TArray<FString> Lines = Log.Copy();
	bool bRefusalLogged = false;
	for (const FString& Line : Lines)
	{
		// Seeing the refusal in the log also proves that the recorder caught the client's lines,
		// so finding no secret there means something.
		bRefusalLogged |= Line.Contains(TEXT("HTTP 400"));
		// Searches for the key and the secret on their own and for the encoded pair. Ids used in
		// this test must not contain "quiz-key", or a harmless line would fail here.
		EXPECT_FALSE(Line.Contains(Secret) || Line.Contains(Key) || Line.Contains(FBase64::Encode(Key + TEXT(":") + Secret))) << Utf8(Line);
	}
	EXPECT_TRUE(bRefusalLogged);
	Client.ShutDownxAPI();
	// The condition is never true, so this runs for the full 0.05 seconds and gives work still
	// queued after the shutdown a chance to finish. The false result is expected and ignored.
	VornicTests::PumpUntil([] { return false; }, 0.05);
}

TEST(LearningRecordStore, AStoreAnsweringFarPastARecordFailsTheStatementAndIsNotReadOn)
{
	SetGameThread();
	FVornicRestAPI::Get().SetCallbacksEnabled(true);
	// The store's address can come from a package: this one answers a statement with 64 MiB.
	VornicTest::FWebServiceStandIn Store;
	constexpr uint64_t Length = 64ull * 1024 * 1024;
	Store.SetStreamedAnswer("POST", "/xAPI/statements", Length);
	FVornicxAPI& Client = FVornicxAPI::Get();
	ASSERT_TRUE(Client.InitxAPIData(FString(UTF8_TO_TCHAR(Store.Origin().c_str())) + TEXT("/xAPI"), TEXT("Basic a2V5OnNlY3JldA=="),
		TEXT(R"({"objectType":"Agent","mbox":"mailto:ada@example.org","name":"Ada"})"), TEXT("3f1e2d4c-0000-4000-8000-00000000a002"), TEXT("{}")));
	Client.SetMainActivityGUID(TEXT("lesson-1"));
	const TSharedPtr<FxAPICommand> Command = MakeShared<FxAPICommand>();
	Command->Statement = Question(TEXT("pick-one"), TEXT("choice"), TEXT("a"), TEXT("a"));
	bool bDone = false;
	Command->OnComplete.BindLambda([&bDone] { bDone = true; });
	ASSERT_TRUE(Client.RequestxAPI(Command));
	ASSERT_TRUE(VornicTests::PumpUntil([&] { return bDone; }, 60.0));
	// An answer cut off at the cap counts as a failure, and OnComplete still fires, so the sender
	// is not left waiting.
	EXPECT_FALSE(Command->bStored);
	// The statement's answer stopped arriving at the record's cap (and what the sockets buffer).
	EXPECT_LT(Store.StreamedBytes(), Length / 4);
	Client.ShutDownxAPI();
	VornicTests::PumpUntil([] { return false; }, 0.05);
}

TEST(LearningRecordStore, StatementsNameTheVersionTheyFollow)
{
	SetGameThread();
	FVornicRestAPI::Get().SetCallbacksEnabled(true);
	VornicTest::FHttpTestServer Server;
	FVornicxAPI& Client = FVornicxAPI::Get();
	// The address carries the reply it asks for: status 200 and %7B%7D, which is {}
	// percent-encoded. The optional arguments are left at their defaults, so this also covers a
	// client set up with an address and credentials alone.
	ASSERT_TRUE(Client.InitxAPIData(UTF8_TO_TCHAR(Server.Url("/reply/200/%7B%7D").c_str()), TEXT("Basic a2V5OnNlY3JldA==")));
	const TSharedPtr<FxAPICommand> Command = MakeShared<FxAPICommand>();
	Command->Statement.verb.id = TEXT("http://adlnet.gov/expapi/verbs/answered");
	bool bDone = false;
	Command->OnComplete.BindLambda([&bDone] { bDone = true; });
	ASSERT_TRUE(Client.RequestxAPI(Command));
	ASSERT_TRUE(VornicTests::PumpUntil([&] { return bDone; }, 20.0));
	// The lookup includes the /statements that the client appends to the address it was given.
	// Only what was sent is checked here, not whether {} counts as stored.
	const VornicTest::FRecordedHttpRequest Sent = Server.LastRequest("/reply/200/%7B%7D/statements");
	EXPECT_EQ(Sent.Method, "POST");
	EXPECT_EQ(Sent.Header("X-Experience-API-Version"), "1.0.0");
	EXPECT_EQ(Sent.Header("Authorization"), "Basic a2V5OnNlY3JldA==");
	Client.ShutDownxAPI();
}
