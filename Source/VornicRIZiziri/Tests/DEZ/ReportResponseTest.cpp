// The report response: the statement it sends for its event type, object name and score and
// duration variables.
#include "../EventsSystems/LogicTestWorld.h"

#include "DEZ/VornicxAPI.h"
#include "Dom/JsonObject.h"
#include "Dom/JsonValue.h"
#include "EventsSystems/EventsVariable.h"
#include "EventsSystems/VornicResponseReport.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"

using namespace VornicLogicTests;

namespace
{
	// The API object is a singleton that outlasts each fixture, so it is set up afresh before a
	// test and shut down after it. Variable supplies the inputs of a report, and Run turns one
	// report into the statement the tests inspect.
	class ReportResponse : public FLogicTest
	{
	protected:
		void SetUp() override
		{
			FLogicTest::SetUp();
			// A store that refuses at once: the statement is built and posted, and goes nowhere.
			ASSERT_TRUE(FVornicxAPI::Get().InitxAPIData(TEXT("http://127.0.0.1:1/xapi"), TEXT("Basic x")));
			// Both identifiers come back in the statement: "main" begins the object's id and names
			// the parent activity, and "attempt-1" is the attempt_id extension.
			FVornicxAPI::Get().SetMainActivityGUID(TEXT("main"));
			FVornicxAPI::Get().SetAttemptGUID(TEXT("attempt-1"));
		}
		void TearDown() override
		{
			// Taken down in the reverse order of SetUp, so the base is still in place while the
			// API shuts down.
			FVornicxAPI::Get().ShutDownxAPI();
			FLogicTest::TearDown();
		}

		// Makes a variable and registers it with Events, which is how the report can find it from
		// the GUID alone. The type is in place before the text is parsed.
		UEventsVariable* Variable(EVariableType Type, const TCHAR* Value)
		{
			UEventsVariable* Made = NewObject<UEventsVariable>(Events);
			// Counting up first gives v1, v2 and so on, so names do not repeat within a test.
			Made->Name = FString::Printf(TEXT("v%d"), ++Count);
			Made->VariableType = Type;
			Made->VariableGUID = FVornicGUID::Generate(UVornicData::MainPackageID);
			Made->ParseFromString(Value);
			Events->AddVariable(Made);
			return Made;
		}

		// Runs the report and returns the statement it posted (null when it posted none).
		TSharedPtr<FJsonObject> Run(UVornicResponseReport* Report)
		{
			// A default command goes out before the body is noted, so Before is not an earlier
			// report's statement. Otherwise two runs that build the same text would compare equal
			// and look as if the second had posted nothing.
			FVornicxAPI::Get().RequestxAPI(MakeShared<FxAPICommand>());
			const FString Before = FVornicxAPI::Get().GetLastRequestBody();
			Report->PerformResponse();
			TSharedPtr<FJsonObject> Statement;
			// An unchanged body means nothing was posted, and Statement stays null for the
			// caller's ASSERT_TRUE to catch.
			if (FVornicxAPI::Get().GetLastRequestBody() != Before)
			{
				FJsonSerializer::Deserialize(TJsonReaderFactory<TCHAR>::Create(FVornicxAPI::Get().GetLastRequestBody()), Statement);
			}
			return Statement;
		}

		int32 Count = 0;
	};
}

TEST_F(ReportResponse, CompletedWithScoreAndDuration)
{
	UVornicResponseReport* Report = Response<UVornicResponseReport>();
	Report->EventType = uint8(EXApiEventTypes::eCOMPLETED);
	Report->ObjectName = TEXT("Engine Check");
	Report->ScoreUUID = Variable(EVariableType::INTEGER, TEXT("8"))->VariableGUID;
	// The sign is dropped: 75 seconds are 1 * 60 + 15, hence PT1M15S below.
	Report->DurationUUID = Variable(EVariableType::NUMBER, TEXT("-75"))->VariableGUID;
	const TSharedPtr<FJsonObject> Statement = Run(Report);
	ASSERT_TRUE(Statement);

	const FString Base = FVornicxAPI::ActivityIRIBase();
	const TSharedPtr<FJsonObject> Result = Statement->GetObjectField(TEXT("result"));
	// The count shows that score and duration are the only members of the result; an added member
	// would fail here.
	EXPECT_EQ(Result->Values.Num(), 2);
	EXPECT_EQ(Result->GetObjectField(TEXT("score"))->Values.Num(), 1);
	EXPECT_EQ(Result->GetObjectField(TEXT("score"))->GetNumberField(TEXT("raw")), 8.0);
	EXPECT_EQ(Result->GetStringField(TEXT("duration")), TEXT("PT1M15S")) << "a negative duration counts by its size";
	const TSharedPtr<FJsonObject> Object = Statement->GetObjectField(TEXT("object"));
	// The object name becomes the last part of the id in lower case with a hyphen for the space,
	// while the definition's name keeps its spelling.
	EXPECT_EQ(Object->GetStringField(TEXT("id")), Base + TEXT("main/progress/engine-check"));
	const TSharedPtr<FJsonObject> Definition = Object->GetObjectField(TEXT("definition"));
	EXPECT_EQ(Definition->GetObjectField(TEXT("name"))->GetStringField(TEXT("en-US")), TEXT("Engine Check"));
	EXPECT_EQ(Definition->GetObjectField(TEXT("extensions"))->GetStringField(Base + TEXT("attempt_id")), TEXT("attempt-1"));
	EXPECT_EQ(Definition->GetObjectField(TEXT("extensions"))->Values.Num(), 1) << "nobody signed in, no publisher";
	const TArray<TSharedPtr<FJsonValue>> Parents = Statement->GetObjectField(TEXT("context"))->GetObjectField(TEXT("contextActivities"))->GetArrayField(TEXT("parent"));
	ASSERT_EQ(Parents.Num(), 1);
	EXPECT_EQ(Parents[0]->AsObject()->GetStringField(TEXT("id")), Base + TEXT("main"));
	EXPECT_EQ(Statement->GetObjectField(TEXT("verb"))->GetStringField(TEXT("id")), TEXT("http://activitystrea.ms/schema/1.0/complete"));
}

TEST_F(ReportResponse, VerbsByEventTypeAndMissingValues)
{
	// 255 is the largest value a uint8 holds and shares its verb with 12.
	const std::pair<uint8, const TCHAR*> Verbs[] = {
		{0, TEXT("http://adlnet.gov/expapi/verbs/attach")},
		{2, TEXT("http://activitystrea.ms/schema/1.0/use")},
		{9, TEXT("http://adlnet.gov/expapi/verbs/passed")},
		{11, TEXT("http://adlnet.gov/expapi/verbs/interacted")},
		{12, TEXT("http://activitystrea.ms/schema/1.0/complete")},
		{255, TEXT("http://activitystrea.ms/schema/1.0/complete")},
	};
	for (const auto& [Type, Id] : Verbs)
	{
		// The cast makes a failure print a number; a uint8 would be streamed as a character.
		EXPECT_EQ(UVornicResponseReport::VerbOf(Type).id, FString(Id)) << int(Type);
	}

	UVornicResponseReport* Report = Response<UVornicResponseReport>();
	Report->ObjectName = TEXT("Step");
	TSharedPtr<FJsonObject> Statement = Run(Report);
	ASSERT_TRUE(Statement);
	// Without either value the whole result object is left out, not sent empty.
	EXPECT_FALSE(Statement->HasField(TEXT("result"))) << "neither score nor duration";

	// A score that is no number reads as 0; a key that names no variable leaves the part out.
	Report->ScoreUUID = Variable(EVariableType::STRING, TEXT("lots"))->VariableGUID;
	// This GUID is new and never passed to AddVariable, so no variable answers to it.
	Report->DurationUUID = FVornicGUID::Generate(UVornicData::MainPackageID);
	Statement = Run(Report);
	ASSERT_TRUE(Statement);
	EXPECT_EQ(Statement->GetObjectField(TEXT("result"))->GetObjectField(TEXT("score"))->GetNumberField(TEXT("raw")), 0.0);
	EXPECT_FALSE(Statement->GetObjectField(TEXT("result"))->HasField(TEXT("duration")));
}
