/*
 * Turns one response event into an xAPI statement and hands it to the xAPI client. The event type
 * picks a verb row, score and duration are read as text from event variables, and the activity ids
 * are built below the main activity. Without a game state, a feature manager or evaluation
 * switched on, the event ends with no statement built.
 */
#include "EventsSystems/VornicResponseReport.h"

#include "DEZ/VornicxAPI.h"
#include "Engine/World.h"
#include "EventsSystems/EventsVariable.h"
#include "Managers/VornicFeatureManager.h"
#include "System/VornicViewerGameState.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace
{
	constexpr const TCHAR* AdlVerbs = TEXT("http://adlnet.gov/expapi/verbs/");
	constexpr const TCHAR* ActivityStreams = TEXT("http://activitystrea.ms/schema/1.0/");

	struct FVerbRow
	{
		const TCHAR* Vocabulary;
		const TCHAR* Name;
		const TCHAR* Display;
	};

	// By event type value.
	const FVerbRow Verbs[] = {
		{AdlVerbs, TEXT("attach"), TEXT("attached")},
		{AdlVerbs, TEXT("remove"), TEXT("removed")},
		{ActivityStreams, TEXT("use"), TEXT("used")},
		{AdlVerbs, TEXT("launched"), TEXT("launched")},
		{ActivityStreams, TEXT("start"), TEXT("started")},
		{AdlVerbs, TEXT("initialized"), TEXT("initialized")},
		{ActivityStreams, TEXT("complete"), TEXT("completed")},
		{AdlVerbs, TEXT("exited"), TEXT("exited")},
		{AdlVerbs, TEXT("failed"), TEXT("failed")},
		{AdlVerbs, TEXT("passed"), TEXT("passed")},
		{AdlVerbs, TEXT("scored"), TEXT("scored")},
		{AdlVerbs, TEXT("interacted"), TEXT("interacted")},
	};
	// Index of the "complete" row, used for type values past the end of the table. Inserting or
	// moving rows above it means changing this number too.
	constexpr int32 CompletedRow = 6;

	// The number at the start of the text (after blanks), C locale; 0 when there is none.
	template <typename T>
	T LeadingNumber(const FString& Text)
	{
		// from_chars does not skip blanks, so they are trimmed first.
		const std::string Utf8(TCHAR_TO_UTF8(*Text.TrimStartAndEnd()));
		const char* Begin = Utf8.c_str();
		// from_chars accepts a minus but no plus sign, so "+5" is stepped forward to "5".
		if (*Begin == '+')
		{
			++Begin;
		}
		T Value = 0;
		const std::from_chars_result Read = std::from_chars(Begin, Utf8.c_str() + Utf8.size(), Value);
		// Text after the number is ignored: "12.5 pts" gives 12.5 as double and 12 as int64. A
		// value out of range for T gives 0.
		return Read.ec == std::errc() ? Value : T(0);
	}
}

FVRxAPIVerb UVornicResponseReport::VerbOf(uint8 Type)
{
	// The table has 12 rows, 0 to 11, so type 12 or above falls back to row 6.
	const FVerbRow& Row = Verbs[Type < UE_ARRAY_COUNT(Verbs) ? Type : CompletedRow];
	FVRxAPIVerb Verb;
	Verb.id = FString(Row.Vocabulary) + Row.Name;
	Verb.display.Add(TEXT("en-US"), Row.Display);
	return Verb;
}

void UVornicResponseReport::PerformResponse()
{
	const UWorld* World = GetWorld();
	const AVornicViewerGameState* State = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	if (!State || !State->VornicFeatureManagerInstance || !State->VornicFeatureManagerInstance->IsEvaluationEnabled())
	{
		return;
	}
	const FVornicxAPI& Client = FVornicxAPI::Get();
	const FString Base = FVornicxAPI::ActivityIRIBase();
	const FString MainActivity = Base + Client.GetMainActivityGUID();
	const TSharedPtr<FxAPICommand> Command = MakeShared<FxAPICommand>();
	FVRxAPIStatement& Statement = Command->Statement;
	Statement.verb = VerbOf(EventType);

	// A variable that names nothing leaves its part unset; text that is no number reads as 0.
	if (ScoreUUID.IsValid())
	{
		if (const UEventsVariable* Score = ResolveVariable(ScoreUUID))
		{
			const double Raw = LeadingNumber<double>(Score->ValueToString());
			// from_chars also reads "inf" and "nan" as numbers, so a non-finite score is replaced
			// by 0.
			Statement.result.score.raw = std::isfinite(Raw) ? float(Raw) : 0.0f;
		}
	}
	if (DurationUUID.IsValid())
	{
		if (const UEventsVariable* Duration = ResolveVariable(DurationUUID))
		{
			// The sign is dropped, so "-90" is reported as 90 seconds.
			int64 Seconds = LeadingNumber<int64>(Duration->ValueToString());
			// The absolute value of the most negative count does not fit; it is the largest then.
			Seconds = Seconds == MIN_int64 ? MAX_int64 : std::llabs(Seconds);
			Statement.result.duration = FVornicxAPI::ConvertToIsoTime(Seconds);
		}
	}

	// The object lies below the main activity, which is also entered as its parent in the context
	// further down.
	Statement.object.id = MainActivity + TEXT("/progress/") + FVornicxAPI::ToActivitySegment(ObjectName);
	Statement.object.objectType = TEXT("Activity");
	Statement.object.definition.name.Add(TEXT("en-US"), ObjectName);
	FVornicxAPI::AddAttemptAndOrganization(this, Statement.object.definition);
	Statement.context.contextActivities.parent.Add({MainActivity, TEXT("Activity")});
	FVornicxAPI::Get().RequestxAPI(Command);
}
