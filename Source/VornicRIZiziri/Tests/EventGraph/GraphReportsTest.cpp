// Report responses: the learning-record statements they hand to the xAPI client (activity ids from
// the name, score, duration text, verbs by outcome, attempt and organisation extensions), and the
// run that goes on at once.
#include "GraphTestWorld.h"

#include "Dom/JsonObject.h"
#include "Dom/JsonValue.h"
#include "EventsSystems/Dynamic/VornicDynamicResponses.h"
#include "DEZ/VornicxAPI.h"
#include "Managers/VornicLoginManager.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"

using namespace VornicGraphTests;

namespace
{
	// Fixture with one graph holding both report nodes. The constructor configures the xAPI
	// client, wires the nodes and sets the graph up; Send can then be called repeatedly.
	struct FReports
	{
		FReports()
		{
			// The client is reached through a shared instance that outlives the fixture, so
			// address, activity and attempt are set again for each fixture.
			FVornicxAPI::Get().InitxAPIData(TEXT("http://127.0.0.1:1/xapi"), TEXT("Basic x"));
			FVornicxAPI::Get().SetMainActivityGUID(TEXT("main-guid"));
			FVornicxAPI::Get().SetAttemptGUID(TEXT("attempt-guid"));
			// The input order is execution, name, score, duration. The score report keeps the
			// first three and takes an outcome text in place of the duration.
			const TArray<FIn> Inputs{{EType::eExecution}, {EType::eString}, {EType::eNumber}, {EType::eNumber}};
			Report = Graph.Node<UVornicDynamicResponseReport>(EDynamicNodeKind::Response, Inputs, {{EType::eExecution}, {EType::eString}, {EType::eNumber}, {EType::eNumber}});
			TArray<FIn> ScoreInputs = Inputs;
			ScoreInputs[3] = {EType::eString};
			Score = Graph.Node<UVornicDynamicResponseReportScore>(EDynamicNodeKind::Response, ScoreInputs, {{EType::eExecution}, {EType::eString}, {EType::eNumber}});
			for (UVornicDynamicNode* Node : {static_cast<UVornicDynamicNode*>(Report), static_cast<UVornicDynamicNode*>(Score)})
			{
				// Each report has its own event, so triggering one never runs the other. The third
				// value is a number for the duration or a text for the outcome.
				UVornicDynamicEvent* Start = Graph.Event({EType::eString, EType::eNumber, Node == Report ? EType::eNumber : EType::eString});
				Starts.Add(Node, Start);
				// Output 0 of the event is execution and outputs 1 to 3 are its values, so equal
				// indices line up with the report's inputs.
				for (int32 Index = 0; Index <= 3; ++Index)
				{
					Graph.Connect(Start, Index, Node, Index);
				}
			}
			Graph.SetUp();
		}

		// Triggers one report and returns the statement it handed over (null when it sent none).
		TSharedPtr<FJsonObject> Send(UVornicDynamicNode* Node, FVornicDynamicDataPtr Name, FVornicDynamicDataPtr Value, FVornicDynamicDataPtr Third)
		{
			// An empty command is sent first so that the last body differs from any real
			// statement. Without it, a report repeating the previous one word for word would look
			// as if nothing had been sent.
			FVornicxAPI::Get().RequestxAPI(MakeShared<FxAPICommand>());
			const FString Before = FVornicxAPI::Get().GetLastRequestBody();
			Starts.FindRef(Node)->TriggerWithValues({Name, Value, Third});
			const FString After = FVornicxAPI::Get().GetLastRequestBody();
			TSharedPtr<FJsonObject> Statement;
			// An unchanged body means that the trigger sent nothing, and Statement stays null.
			if (After != Before)
			{
				FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(After), Statement);
			}
			return Statement;
		}

		FGraphWorld Graph;
		TMap<UVornicDynamicNode*, UVornicDynamicEvent*> Starts;
		UVornicDynamicResponseReport* Report = nullptr;
		UVornicDynamicResponseReportScore* Score = nullptr;
	};

	// Follows the keys down through nested objects and returns the last value as text, so {result,
	// score, raw} gives "80" for a score of 80. The path must hold at least one key, because Value
	// is read after the loop.
	std::string Field(const TSharedPtr<FJsonObject>& Object, std::initializer_list<const TCHAR*> Path)
	{
		TSharedPtr<FJsonObject> At = Object;
		TSharedPtr<FJsonValue> Value;
		for (const TCHAR* Key : Path)
		{
			if (!At || !At->HasField(Key))
			{
				return "<missing>";
			}
			Value = At->Values.FindRef(Key);
			// A value that is not an object ends the descent: a further key then finds At null and
			// returns "<missing>".
			At = Value->Type == EJson::Object ? Value->AsObject() : nullptr;
		}
		if (Value->Type == EJson::Number)
		{
			return TCHAR_TO_UTF8(*VornicShortNumberText(Value->AsNumber()));
		}
		return Value->Type == EJson::String ? std::string(TCHAR_TO_UTF8(*Value->AsString())) : "<object>";
	}
}

TEST(EventGraphReports, ReportCompletedSendsTheActivityScoreAndDurationAndGoesOn)
{
	FReports Reports;
	FFirings Runs(Reports.Report, 0);
	const FString Base = FVornicxAPI::ActivityIRIBase();
	ASSERT_TRUE(Base.EndsWith(TEXT("/activities/")));
	const TSharedPtr<FJsonObject> Statement = Reports.Send(Reports.Report, Text(TEXT("Step One")), Num(80), Num(75.9));
	ASSERT_TRUE(Statement);
	// The name goes into the id in lower case with a hyphen for the blank, while the display name
	// checked below keeps "Step One" as given.
	EXPECT_EQ(Field(Statement, {TEXT("object"), TEXT("id")}), std::string(TCHAR_TO_UTF8(*Base)) + "main-guid/progress/step-one");
	EXPECT_EQ(Field(Statement, {TEXT("object"), TEXT("objectType")}), "Activity");
	EXPECT_EQ(Field(Statement, {TEXT("object"), TEXT("definition"), TEXT("name"), TEXT("en-US")}), "Step One");
	EXPECT_EQ(Field(Statement, {TEXT("result"), TEXT("score"), TEXT("raw")}), "80");
	// 75.9 seconds lose their fraction and become 1 minute and 15 seconds.
	EXPECT_EQ(Field(Statement, {TEXT("result"), TEXT("duration")}), "PT1M15S");
	EXPECT_EQ(Field(Statement, {TEXT("verb"), TEXT("id")}), "http://activitystrea.ms/schema/1.0/complete");
	EXPECT_EQ(Field(Statement, {TEXT("verb"), TEXT("display"), TEXT("en-US")}), "completed");
	const TSharedPtr<FJsonObject> Extensions = Statement->GetObjectField(TEXT("object"))->GetObjectField(TEXT("definition"))->GetObjectField(TEXT("extensions"));
	EXPECT_EQ(Extensions->Values.Num(), 1) << "nobody signed in and no publisher: the attempt only";
	EXPECT_EQ(Extensions->GetStringField(Base + TEXT("attempt_id")), TEXT("attempt-guid"));
	ASSERT_EQ(Runs.Num(), 1);
	// The run records the input values themselves, so the duration is still 75.9 here although the
	// statement was cut to whole seconds.
	EXPECT_EQ(Describe(Runs.Contexts[0]->NodeData.FindRef(Reports.Report->NodeGUID)), "[exec, 'Step One', 80, 75.9]");

	// Two blanks give two hyphens; the organisation is written when a signed-in user has one.
	Reports.Graph.World.GetGameInstance()->GetLoginManager()->SetSignedInUser(true, TEXT("a@b.c"), TEXT("A"), FDataOrganizationInfo{42, TEXT("Org")});
	const TSharedPtr<FJsonObject> Spaced = Reports.Send(Reports.Report, Text(TEXT("Part  Two")), Num(1), Num(3600));
	ASSERT_TRUE(Spaced);
	EXPECT_EQ(Field(Spaced, {TEXT("object"), TEXT("id")}), std::string(TCHAR_TO_UTF8(*Base)) + "main-guid/progress/part--two");
	// Minutes are not carried into hours: 3600 seconds are written as 60 minutes.
	EXPECT_EQ(Field(Spaced, {TEXT("result"), TEXT("duration")}), "PT60M0S");
	// The key is built in place because its pointer is good until this full expression ends; a
	// pointer kept from an earlier temporary string would dangle.
	EXPECT_EQ(Field(Spaced, {TEXT("object"), TEXT("definition"), TEXT("extensions"), *(Base + TEXT("organization_id"))}), "42");

	// Inputs that do not resolve send nothing and stop the run.
	EXPECT_FALSE(Reports.Send(Reports.Report, Text(TEXT("x")), nullptr, Num(1)));
	// The score is present this time, so the duration of 1e12 is what holds the report back.
	EXPECT_FALSE(Reports.Send(Reports.Report, Text(TEXT("x")), Num(1), Num(1e12)));
	// The two statements sent above account for both firings; the two refused reports added none.
	EXPECT_EQ(Runs.Num(), 2);
}

TEST(EventGraphReports, ReportScoreTakesItsVerbFromTheOutcome)
{
	FReports Reports;
	FFirings Runs(Reports.Score, 0);
	// The mixed spelling shows that the outcome is matched without regard to case. An unknown or
	// empty outcome still sends a statement, but one without a verb id.
	struct FCase
	{
		const TCHAR* Outcome;
		const char* Verb;
	} Cases[] = {
		{TEXT("passed"), "http://adlnet.gov/expapi/verbs/passed"},
		{TEXT("Scored"), "http://adlnet.gov/expapi/verbs/scored"},
		{TEXT("FAILED"), "http://adlnet.gov/expapi/verbs/failed"},
		{TEXT("Done"), "<missing>"},
		{TEXT(""), "<missing>"},
	};
	for (const FCase& Case : Cases)
	{
		const TSharedPtr<FJsonObject> Statement = Reports.Send(Reports.Score, Text(TEXT("Quiz")), Num(7), Text(Case.Outcome));
		ASSERT_TRUE(Statement) << TCHAR_TO_UTF8(Case.Outcome);
		EXPECT_EQ(Field(Statement, {TEXT("verb"), TEXT("id")}), Case.Verb) << TCHAR_TO_UTF8(Case.Outcome);
		EXPECT_EQ(Field(Statement, {TEXT("result"), TEXT("duration")}), "<missing>");
		EXPECT_EQ(Field(Statement, {TEXT("result"), TEXT("score"), TEXT("raw")}), "7");
	}
	// All five cases go on, including the two without a verb.
	EXPECT_EQ(Runs.Num(), 5);
	// The recorded values match the three declared outputs, so the outcome is not among them.
	EXPECT_EQ(Describe(Runs.Contexts[0]->NodeData.FindRef(Reports.Score->NodeGUID)), "[exec, 'Quiz', 7]");
	// No outcome value at all (not an empty text) sends nothing.
	EXPECT_FALSE(Reports.Send(Reports.Score, Text(TEXT("Quiz")), Num(7), nullptr));
	EXPECT_EQ(Runs.Num(), 5);
}
