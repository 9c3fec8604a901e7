/*
 * Turns the inputs of two report nodes into xAPI statements and hands them to the API client. Both
 * resolve their inputs for the current run, check them, show them briefly on screen, build a
 * statement through the shared helper and send it. The run then continues from output 0 with the
 * resolved values recorded, without reading any outcome of the request. Input that fails the
 * checks ends the step before anything is shown, sent or fired.
 */
#include "Engine/Engine.h"
#include "EventsSystems/Dynamic/VornicDynamicResponses.h"
#include "DEZ/VornicxAPI.h"

#include <cmath>

namespace
{
	// The statement both reports send: the activity under the main activity's progress, the attempt
	// and (when it is to be written) the organisation, and the main activity as parent.
	FVRxAPIStatement ReportStatement(const UVornicDynamicResponseBase& Node, const FString& Name, double Score, const FString& VerbId, const FString& VerbName)
	{
		const FVornicxAPI& Client = FVornicxAPI::Get();
		const FString Base = FVornicxAPI::ActivityIRIBase();
		FVRxAPIStatement Statement;
		Statement.verb.id = VerbId;
		if (!VerbName.IsEmpty())
		{
			Statement.verb.display.Add(TEXT("en-US"), VerbName);
		}
		// The score is narrowed from double to float, so digits beyond float precision are lost in
		// the statement.
		Statement.result.score.raw = float(Score);
		Statement.object.id = Base + Client.GetMainActivityGUID() + TEXT("/progress/") + FVornicxAPI::ToActivitySegment(Name);
		Statement.object.objectType = TEXT("Activity");
		Statement.object.definition.name.Add(TEXT("en-US"), Name);
		Statement.object.definition.extensions.Add(Base + TEXT("attempt_id"), Client.GetAttemptGUID());
		// The check comes first because GetOrganizationID can return a number even when none is to
		// be written.
		if (Node.ShouldWriteOrganizationID())
		{
			Statement.object.definition.extensions.Add(Base + TEXT("organization_id"), FString::Printf(TEXT("%d"), Node.GetOrganizationID()));
		}
		Statement.context.contextActivities.parent.Add({Base + Client.GetMainActivityGUID(), TEXT("Activity")});
		return Statement;
	}

	// Takes the statement by value so that callers can move it in; it is then moved on into a
	// shared command.
	void Send(FVRxAPIStatement Statement)
	{
		const TSharedRef<FxAPICommand> Command = MakeShared<FxAPICommand>();
		Command->Statement = MoveTemp(Statement);
		FVornicxAPI::Get().RequestxAPI(Command);
	}

	void ShowLines(std::initializer_list<FString> Lines, const FColor& Colour)
	{
		if (GEngine)
		{
			for (const FString& Line : Lines)
			{
				// Key -1 adds a new message each time instead of replacing an earlier one, so all
				// lines of a report stay visible together for two seconds.
				GEngine->AddOnScreenDebugMessage(-1, 2.0f, Colour, Line);
			}
		}
	}

	// Reads the stored data of an output port, with null for a port that does not exist.
	FVornicDynamicDataPtr OutputValue(const UVornicDynamicNode& Node, int32 Index)
	{
		const FVornicDynamicOutputPort* Port = Node.GetOutputPort(Index);
		return Port ? Port->Data : nullptr;
	}
}

void UVornicDynamicResponseReport::Execute(const FVornicExecutionContextPtr& Context)
{
	const TArray<FVornicDynamicDataPtr> Inputs = ResolveDynamicData(Context);
	// The list has one element per input port, so this guards the fixed indices 1 to 3 below.
	// Element 0 is not used.
	if (Inputs.Num() < 4)
	{
		return;
	}
	const TOptional<FString> Name = ResolveDynamicString(Inputs[1]);
	const TOptional<double> Score = ResolveDynamicNumber(Inputs[2]);
	const TOptional<double> Duration = ResolveDynamicNumber(Inputs[3]);
	// The duration's whole seconds must fit the 32-bit count the duration text takes.
	if (!Name || !Score || !Duration || !std::isfinite(*Duration) || std::abs(*Duration) >= 2147483648.0)
	{
		return;
	}
	ShowLines({FString::SanitizeFloat(*Duration), FString::SanitizeFloat(*Score), *Name}, FColor::Red);
	FVRxAPIStatement Statement = ReportStatement(*this, *Name, *Score, TEXT("http://activitystrea.ms/schema/1.0/complete"), TEXT("completed"));
	// The cast drops the fraction: 90.7 seconds is reported as 90. The range check above keeps the
	// cast defined, and its finite test is what stops NaN, which would pass the comparison.
	Statement.result.duration = FVornicxAPI::ConvertToIsoTime(int32(*Duration));
	Send(MoveTemp(Statement));
	// The values are recorded as plain text and number records, even if they came in as variables
	// or integers. Element 0 keeps the stored data of output 0.
	ContinueRun(Context, {OutputValue(*this, 0), MakeDynamicData<FStringData>(*Name), MakeDynamicData<FDoubleData>(*Score), MakeDynamicData<FDoubleData>(*Duration)}, 0);
}

void UVornicDynamicResponseReportScore::Execute(const FVornicExecutionContextPtr& Context)
{
	const TArray<FVornicDynamicDataPtr> Inputs = ResolveDynamicData(Context);
	if (Inputs.Num() < 4)
	{
		return;
	}
	const TOptional<FString> Name = ResolveDynamicString(Inputs[1]);
	const TOptional<double> Score = ResolveDynamicNumber(Inputs[2]);
	// An outcome that is not text is no outcome.
	const FStringData* Outcome = DynamicDataAs<FStringData>(Inputs[3], EDynamicPortDataType::eString);
	if (!Name || !Score || !Outcome)
	{
		return;
	}
	ShowLines({FString::SanitizeFloat(*Score), *Name, Outcome->Value}, FColor::Black);
	static const TCHAR* const Verbs[][2] = {{TEXT("Scored"), TEXT("scored")}, {TEXT("Passed"), TEXT("passed")}, {TEXT("Failed"), TEXT("failed")}};
	FString VerbId;
	FString VerbName;
	for (const auto& Verb : Verbs)
	{
		// Case is ignored in the comparison, but the table's lower-case spelling is what gets
		// sent: "PASSED" gives the name "passed" and an id ending in "passed".
		if (Outcome->Value.Equals(Verb[0], ESearchCase::IgnoreCase))
		{
			VerbName = Verb[1];
			VerbId = FString(TEXT("http://adlnet.gov/expapi/verbs/")) + Verb[1];
		}
	}
	Send(ReportStatement(*this, *Name, *Score, VerbId, VerbName));
	// The outcome is not recorded; later steps find just the name and the score after element 0.
	ContinueRun(Context, {OutputValue(*this, 0), MakeDynamicData<FStringData>(*Name), MakeDynamicData<FDoubleData>(*Score)}, 0);
}
