// JSON a hostile sender writes, through every reader of it.
//
// Names aimed at one hash: 65,536 member names a sender aims at one value of the fixed FNV-1a
// hashes the readers' tables used before (those of the map keys, in 80 letters: a relay frame of
// 5.6 MB; and those of the compact document's name table, in 96), against as many names of random
// letters of the same length, in one object of a relay frame, through each reader: the serializer
// (a reply, a setting, a page's bridge call), the streaming reader read notation by notation, the
// compact document that refuses names given twice, the relay's reading of a frame made whole, and
// a scene script's decode; simdjson's DOM of the same bytes is the reference. Both sides are timed
// in every iteration on this thread's processor time; "colliding_over_random" is their ratio (goal:
// at most 3). Each fails unless both kept every name.
//
// A quiet frame behind an aimed one: a guest sends such a frame through the test relay to a member
// (the viewer's relay socket on a frame loop of 60 frames a second), a quiet guest a small frame
// 0.1 s later; "quiet_handed_over_ms" is how long the quiet frame took from its sending to the
// member's handler (goal: at most 250 ms), beside the same with random names.
//
// Keys aimed at the containers' former hashes (a package's GUIDs as its entities and skeleton tables
// key them, bone names numbered 65,536 apart, whole numbers that are multiples of 65,536, 64-bit
// numbers whose halves fold to one value, arrays of two numbers whose elements' hashes combine to one
// value), 65,536 of each (32,768 names and arrays) added to a set, against as many random keys of the
// kind: "aimed_over_random" is the ratio of their times (goal: at most 3).
// Fails unless the set holds every key.
//
// Case variants in a condition: a scene's Lua condition that calls a function with the 65,536
// writings of one 16-letter name in upper and lower case (1.1 MB), against one with as many random
// names of 16 letters, each read for the names it reads (the condition's cap raised to take them):
// "aimed_over_random" is the ratio of their times (goal: at most 3). Fails unless each reading found
// every name.
//
// A refused text: 8 MiB texts refused at their last character against the same texts whole,
// through the serializer (which says why it refused one); "refused_over_accepted" is the ratio of
// their times (goal: at most 1.5). Fails unless the refusal says where it is.
#include "TestServers.h"

#include "Async/TaskGraphInterfaces.h"
#include "Collab/VornicCollab.h"
#include "Collab/VornicRelaySocket.h"
#include "Containers/Ticker.h"
#include "Dom/JsonCompactDocument.h"
#include "HAL/PlatformProcess.h"
#include "HAL/PlatformTime.h"
#include "AimedKeys.h"
#include "Data/VornicGUID.h"
#include "JsonAimedNames.h"
#include "JsonStreamedDocument.h"
#include "LuaHelpers/VornicLuaJsonObject.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "Tests/EngineTestFixture.h"
#include "Tests/ScopedSetting.h"
#include "VornicAntlrUtils.h"
#include "../Common/PairedTimes.h"
#include "../Common/RelayMember.h"

#include <benchmark/benchmark.h>
#if VORNIC_BENCH_SIMDJSON
#include <simdjson.h>
#endif

#include <string>

namespace
{
	constexpr int32 Stages = 16;
	constexpr int32 NameCount = 1 << Stages;

	// A relay frame of a guest whose object "o" holds the names.
	FString FrameOf(const TArray<FString>& Names, int32 From)
	{
		return FString::Printf(TEXT("{\"from\":%d,\"t\":\"ev\",\"k\":\"names\",\"o\":"), From) + JsonTest::ObjectOfNames(Names) + TEXT("}");
	}

	struct FNameFrames
	{
		FString Aimed;
		FString Random;
		std::string AimedUtf8;
		std::string RandomUtf8;
		int32 NameLen = 0;
	};

	const FNameFrames& FramesAimedAt(JsonTest::EAimedHash Hash)
	{
		static FNameFrames Frames[2];
		FNameFrames& Made = Frames[int32(Hash)];
		if (Made.Aimed.IsEmpty())
		{
			const TArray<FString> Aimed = JsonTest::AimedNames(Hash, Stages);
			Made.NameLen = Aimed[0].Len();
			Made.Aimed = FrameOf(Aimed, 1000);
			Made.Random = FrameOf(JsonTest::RandomNames(NameCount, Made.NameLen), 1000);
			Made.AimedUtf8 = TCHAR_TO_UTF8(*Made.Aimed);
			Made.RandomUtf8 = TCHAR_TO_UTF8(*Made.Random);
		}
		return Made;
	}

	enum class EReader : int64
	{
		Serializer,
		Streamed,
		CompactDocument,
		RelayFrame,
		ScriptDecode,
	};

	int32 MembersOf(const TSharedPtr<FJsonObject>& Frame)
	{
		const TSharedPtr<FJsonObject>* Names = nullptr;
		return Frame.IsValid() && Frame->TryGetObjectField(TEXT("o"), Names) ? (*Names)->Values.Num() : -1;
	}

	// The names the reader kept of the frame's object.
	int32 ReadNames(EReader Reader, const FString& Text)
	{
		switch (Reader)
		{
		case EReader::Serializer:
		{
			TSharedPtr<FJsonObject> Frame;
			FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), Frame);
			return MembersOf(Frame);
		}
		case EReader::Streamed:
		{
			TJsonReader<TCHAR> Notations(Text);
			TSharedPtr<FJsonValue> Frame;
			return UE::Json::Private::ReadDocumentStreamed(Notations, Frame, FJsonSerializer::EFlags::None) ? MembersOf(Frame->AsObject()) : -1;
		}
		case EReader::CompactDocument:
		{
			const TSharedPtr<const FJsonCompactDocument> Frame = FJsonCompactDocument::Read(Text, FJsonCompactDocument::EReadFlags::RefuseNamesGivenTwice);
			if (!Frame.IsValid())
			{
				return -1;
			}
			// "from", "t", "k", then "o": its value follows its name.
			int32 At = Frame->Root() + 1;
			for (int32 Member = 0; Member < 3; ++Member)
			{
				At = Frame->EndOf(At + 1);
			}
			return Frame->NumIn(At + 1);
		}
		case EReader::RelayFrame:
		{
			const TSharedPtr<FJsonObject> Frame = VornicCollab::FromRelayText(Text);
			if (Frame.IsValid())
			{
				VornicCollab::MakeWhole(*Frame);
			}
			return MembersOf(Frame);
		}
		case EReader::ScriptDecode:
		{
			UVornicLuaJsonObject* const Frame = UVornicLuaJsonObject::FromString(Text);
			if (!Frame)
			{
				return -1;
			}
			const int32 Names = MembersOf(Frame->Object);
			// The wrapper, held by nothing, goes at the next collection; what it read is let go here.
			Frame->Object.Reset();
			return Names;
		}
		}
		return -1;
	}

	const char* ReaderName(EReader Reader)
	{
		switch (Reader)
		{
		case EReader::Serializer: return "serializer";
		case EReader::Streamed: return "streamed";
		case EReader::CompactDocument: return "compact_document";
		case EReader::RelayFrame: return "relay_frame";
		case EReader::ScriptDecode: return "script_decode";
		}
		return "";
	}
}

namespace
{
	template <typename KeyType>
	bool AddsEvery(const TArray<KeyType>& Keys)
	{
		TSet<KeyType> Set;
		for (const KeyType& Key : Keys)
		{
			Set.Add(Key);
		}
		return Set.Num() == Keys.Num();
	}

	// Times Work(true) (the aimed keys' side) against Work(false) (the random ones'), each answering
	// whether it did its work: "aimed_over_random" (goal: at most 3). False when a side failed.
	template <typename WorkType>
	bool TimeAimedAgainstRandom(benchmark::State& State, WorkType&& Work, const char* Failure)
	{
		BenchPairs::FPairedTimes Times(BenchPairs::EPairClock::Thread);
		for (auto _ : State)
		{
			if (!Times.Time([&] { return Work(true); }, [&] { return Work(false); }))
			{
				State.SkipWithError(Failure);
				return false;
			}
		}
		Times.Report(State, "aimed", "random", "aimed_over_random");
		State.counters["aimed_over_random_goal"] = 3.0;
		return true;
	}

	template <typename KeyType>
	void TimeAimedKeys(benchmark::State& State, const TArray<KeyType>& Aimed, const TArray<KeyType>& Random)
	{
		if (TimeAimedAgainstRandom(State, [&](bool bAimed) { return AddsEvery(bAimed ? Aimed : Random); }, "a set did not hold every key"))
		{
			State.counters["keys"] = double(Aimed.Num());
		}
	}

	TArray<FVornicGUID> InPackage(const TArray<FGuid>& Guids)
	{
		TArray<FVornicGUID> Keys;
		for (const FGuid& Guid : Guids)
		{
			Keys.Emplace(1, Guid);
		}
		return Keys;
	}
}

static void BM_AimedKeysInASet(benchmark::State& State)
{
	constexpr int32 Keys = 65536;
	switch (State.range(0))
	{
	case 0:
		State.SetLabel("package_guids");
		TimeAimedKeys(State, InPackage(AimedKeys::AimedGuids(Keys)), InPackage(AimedKeys::RandomGuids(Keys)));
		break;
	case 1:
		State.SetLabel("numbered_names");
		TimeAimedKeys(State, AimedKeys::AimedNames(Keys / 2), AimedKeys::RandomNames(Keys / 2));
		break;
	case 2:
		State.SetLabel("whole_numbers");
		TimeAimedKeys(State, AimedKeys::AimedNumbers(Keys), AimedKeys::RandomNumbers(Keys));
		break;
	case 4:
		State.SetLabel("number_arrays");
		TimeAimedKeys(State, AimedKeys::AimedArrays(Keys / 2), AimedKeys::RandomArrays(Keys / 2));
		break;
	default:
	{
		State.SetLabel("wide_numbers");
		TArray<uint64> Random;
		for (uint32 Number : AimedKeys::RandomNumbers(Keys))
		{
			Random.Add(uint64(Number) * 0x9E3779B97F4A7C15ull);
		}
		TimeAimedKeys(State, AimedKeys::AimedWideNumbers(Keys), Random);
		break;
	}
	}
}
BENCHMARK(BM_AimedKeysInASet)->DenseRange(0, 4)->ArgName("kind")->Unit(benchmark::kMillisecond)->Iterations(5);

static void BM_CaseVariantsInACondition(benchmark::State& State)
{
	constexpr int32 Names = 65536;
	const auto CallOf = [](const TArray<FString>& Arguments) { return TEXT("f(") + FString::Join(Arguments, TEXT(",")) + TEXT(")"); };
	const FString Aimed = CallOf(AimedKeys::CaseVariants(TEXT("speedometerabcde"), Names));
	const FString Random = CallOf(AimedKeys::RandomLetters(Names, 16));
	VornicTests::FScopedSetting Cap(TEXT("VornicSceneLogic"), TEXT("MaxLuaConditionChars"), *FString::FromInt(Aimed.Len() + Random.Len()));
	// Every name once (random ones repeat once in about 10^15 conditions), and the function's.
	const auto ReadsAll = [&](bool bAimed) { return FVornicAntlrUtils::ExtractVariablesNames(bAimed ? Aimed : Random).Num() == Names + 1; };
	if (TimeAimedAgainstRandom(State, ReadsAll, "a reading did not find every name"))
	{
		State.counters["condition_bytes"] = double(Aimed.Len());
	}
}
BENCHMARK(BM_CaseVariantsInACondition)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_AimedNamesThroughEachReader(benchmark::State& State)
{
	const EReader Reader = EReader(State.range(0));
	const JsonTest::EAimedHash Hash = JsonTest::EAimedHash(State.range(1));
	const FNameFrames& Frames = FramesAimedAt(Hash);
	// The script's decode makes script objects.
	FTestWorld Engine;
	State.SetLabel(ReaderName(Reader));
	BenchPairs::FPairedTimes Times(BenchPairs::EPairClock::Thread);
	for (auto _ : State)
	{
		if (!Times.Time([&] { return ReadNames(Reader, Frames.Aimed) == NameCount; }, [&] { return ReadNames(Reader, Frames.Random) == NameCount; }))
		{
			State.SkipWithError("a reader did not keep every name");
			return;
		}
	}
	Times.Report(State, "aimed", "random", "colliding_over_random");
	State.counters["colliding_over_random_goal"] = 3.0;
	State.counters["name_chars"] = double(Frames.NameLen);
	State.counters["frame_mb"] = double(Frames.AimedUtf8.size()) / 1e6;
}
BENCHMARK(BM_AimedNamesThroughEachReader)
	->ArgsProduct({{int64(EReader::Serializer), int64(EReader::Streamed), int64(EReader::CompactDocument), int64(EReader::RelayFrame), int64(EReader::ScriptDecode)}, {0, 1}})
	->ArgNames({"reader", "aimed_at"})
	->Unit(benchmark::kMillisecond)
	->Iterations(3);

#if VORNIC_BENCH_SIMDJSON
// simdjson's DOM of the same frames' UTF-8 bytes, the parser kept from frame to frame.
static void BM_AimedNamesThroughSimdjson(benchmark::State& State)
{
	const FNameFrames& Frames = FramesAimedAt(JsonTest::EAimedHash(State.range(0)));
	const simdjson::padded_string Aimed(Frames.AimedUtf8);
	const simdjson::padded_string Random(Frames.RandomUtf8);
	simdjson::dom::parser Parser;
	const auto Names = [&Parser](const simdjson::padded_string& Utf8) {
		simdjson::dom::element Frame;
		simdjson::dom::object Object;
		return Parser.parse(Utf8).get(Frame) == simdjson::SUCCESS && Frame["o"].get_object().get(Object) == simdjson::SUCCESS ? int32(Object.size()) : -1;
	};
	// The parser takes its room once, before the rounds.
	Names(Aimed);
	BenchPairs::FPairedTimes Times(BenchPairs::EPairClock::Thread);
	for (auto _ : State)
	{
		if (!Times.Time([&] { return Names(Aimed) == NameCount; }, [&] { return Names(Random) == NameCount; }))
		{
			State.SkipWithError("simdjson did not read every name");
			return;
		}
	}
	Times.Report(State, "aimed", "random", "colliding_over_random");
}
BENCHMARK(BM_AimedNamesThroughSimdjson)->Arg(0)->Arg(1)->ArgName("aimed_at")->Unit(benchmark::kMillisecond)->Iterations(3);
#endif

namespace
{
	const char* const Room = "hostile-bench";
	constexpr int HostileGuestId = 1000;
	constexpr int QuietGuestId = 999;

	std::string QuietFrame()
	{
		return "{\"from\":" + std::to_string(QuietGuestId) + ",\"t\":\"ev\",\"k\":\"quiet\",\"p\":[1.5,2.5,3.5]}";
	}
}

// The member on a frame loop of 60 frames a second: when the aimed (or random) frame and the quiet
// frame sent 0.1 s after it are handed over, from the sending of each.
static void BM_QuietFrameBehindAnAimedFrame(benchmark::State& State)
{
	const bool bAimed = State.range(0) != 0;
	const FNameFrames& Frames = FramesAimedAt(JsonTest::EAimedHash::UnitBytes);
	const std::string& Loud = bAimed ? Frames.AimedUtf8 : Frames.RandomUtf8;
	// Both guests were there before the member: each has its whole budget.
	FVornicRelaySenders Listed;
	Listed.Welcome = 1;
	Listed.Accounts.Add(HostileGuestId, -1);
	Listed.Accounts.Add(QuietGuestId, -1);
	double QuietSum = 0.0;
	double QuietLongest = 0.0;
	double LoudSum = 0.0;
	for (auto _ : State)
	{
		const auto IsNames = [](const TSharedRef<FJsonObject>& Message) { return BenchRelay::KindIs(Message, TEXT("names")) && MembersOf(Message) == NameCount; };
		BenchRelay::FLoudThenQuiet Seen;
		if (!BenchRelay::LoudThenQuiet(Room, Loud, QuietFrame(), TEXT("quiet"), &Listed, IsNames, [](const FVornicRelayIntake&) { return false; }, Seen))
		{
			State.SkipWithError("a frame was not handed over whole");
			return;
		}
		QuietSum += Seen.QuietSeconds;
		QuietLongest = FMath::Max(QuietLongest, Seen.QuietSeconds);
		LoudSum += Seen.LoudSeconds;
	}
	const double Runs = double(State.iterations());
	State.SetLabel(bAimed ? "aimed" : "random");
	State.counters["quiet_handed_over_ms"] = QuietSum / Runs * 1e3;
	State.counters["quiet_handed_over_longest_ms"] = QuietLongest * 1e3;
	State.counters["quiet_handed_over_goal_ms"] = 250.0;
	State.counters["names_frame_handed_over_ms"] = LoudSum / Runs * 1e3;
}
BENCHMARK(BM_QuietFrameBehindAnAimedFrame)->Arg(1)->Arg(0)->ArgName("aimed")->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

namespace
{
	constexpr int32 LongTextChars = 8 * 1024 * 1024;

	// Three shapes of an 8 MiB text, whole: rows of small objects, a long array of numbers, and one
	// long string.
	FString WholeText(int64 Shape)
	{
		FString Text;
		Text.Reserve(LongTextChars + 64);
		if (Shape == 2)
		{
			return TEXT("{\"s\":\"") + FString::ChrN(LongTextChars - 8, TCHAR('x')) + TEXT("\"}");
		}
		Text = TEXT("{\"rows\":[");
		for (int32 Index = 0; Text.Len() < LongTextChars - 200; ++Index)
		{
			Text += Index ? TEXT(",") : TEXT("");
			Text += Shape == 0 ? FString::Printf(TEXT("{\"guid\":\"6f9619ff-8b86-d011-b42d-00c04fc9%04d\",\"name\":\"node %d\",\"p\":[%d.25,1.5,%d.75],\"on\":true,\"n\":null}"),
									 1000 + Index % 9000, Index, Index % 97, Index % 13)
							   : FString::Printf(TEXT("%d.%d"), Index % 1000, Index % 997);
		}
		return Text + TEXT("]}");
	}
}

static void BM_RefusedAgainstAccepted(benchmark::State& State)
{
	const FString Whole = WholeText(State.range(0));
	// The same text refused at its last character: the object is never closed.
	const FString Refused = Whole.LeftChop(1);
	const auto Read = [](const FString& Text, bool bAccept) {
		const TSharedRef<TJsonReader<TCHAR>> Reader = TJsonReaderFactory<>::Create(Text);
		TSharedPtr<FJsonObject> Object;
		const bool bRead = FJsonSerializer::Deserialize(Reader, Object);
		return bAccept ? bRead && Object.IsValid() : !bRead && Reader->GetErrorMessage().Contains(TEXT("Line: 1 Ch: ")) && Reader->GetCharacterNumber() == uint32(Text.Len());
	};
	BenchPairs::FPairedTimes Times(BenchPairs::EPairClock::Thread);
	for (auto _ : State)
	{
		if (!Times.Time([&] { return Read(Refused, false); }, [&] { return Read(Whole, true); }))
		{
			State.SkipWithError("the whole text was not read, or the refused one not refused where it ends");
			return;
		}
	}
	static const char* const Shapes[] = {"rows", "numbers", "string"};
	State.SetLabel(Shapes[State.range(0)]);
	Times.Report(State, "refused", "accepted", "refused_over_accepted");
	State.counters["refused_over_accepted_goal"] = 1.5;
}
BENCHMARK(BM_RefusedAgainstAccepted)->Arg(0)->Arg(1)->Arg(2)->ArgName("shape")->Unit(benchmark::kMillisecond)->Iterations(6);
