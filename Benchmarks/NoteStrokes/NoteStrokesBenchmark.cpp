// A note's strokes file of 100,000 points (100 strokes of 1,000) written and read back into the note,
// against writing the same document with the engine's JSON writer and reading it with its reader
// alone. The paired run reports the ratio of the two.
#include <benchmark/benchmark.h>

#include "Dom/JsonObject.h"
#include "GUI/SceneUI/Tools/VornicSceneUINotesController.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "Serialization/JsonWriter.h"
#include "Tools/VornicNote.h"
#include "UObject/UObjectGlobals.h"
#include "../Common/PairedTimes.h"

#include <ctime>

namespace
{
	constexpr int32 NumStrokes = 100;
	constexpr int32 PointsPerStroke = 1000;

	using BenchPairs::ThreadSeconds;

	UVornicNote* MakeNote()
	{
		UVornicNote* Note = NewObject<UVornicNote>();
		// Rooting keeps the garbage collector from taking the note while only a local pointer
		// refers to it.
		Note->AddToRoot();
		Note->Id = TEXT("0f0e0d0c-0b0a-4908-8706-050403020100");
		for (int32 S = 0; S < NumStrokes; ++S)
		{
			UStroke* Stroke = NewObject<UStroke>(Note);
			for (int32 P = 0; P < PointsPerStroke; ++P)
			{
				// The values differ from point to point and many have no exact binary form, so the
				// writers face long decimals. Stroke 2, point 4 is X 20.5, Y -1.9, Z 100.02.
				Stroke->Points.Add(FVector(S * 10.0 + P * 0.125, -P * 0.5 + 0.1, 100.0 + S * 0.01));
			}
			Note->Strokes.Add(Stroke);
		}
		return Note;
	}

	// Writes the note's strokes file and reads it into a second note; the points read.
	int64_t WriteAndRead(const UVornicNote* Note, UVornicNote* Into)
	{
		const TArray<uint8> File = UVornicSceneUINotesController::StrokesJsonOf(Note);
		// Into is reused in every iteration, so the read has to replace the strokes already there.
		// If it added to them, the second pass would count 200,000 points and fail the callers'
		// check.
		UVornicSceneUINotesController::StrokesFromJson(File, Into);
		int64_t Points = 0;
		for (const UStroke* Stroke : Into->Strokes)
		{
			Points += Stroke->Points.Num();
		}
		return Points;
	}

	// The same document with the engine's JSON writer and reader alone; the points read.
	int64_t JsonAlone(const UVornicNote* Note)
	{
		FString Text;
		// The condensed policy writes no line breaks or indentation, which keeps the text small.
		const auto Writer = TJsonWriterFactory<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>::Create(&Text);
		Writer->WriteObjectStart();
		Writer->WriteValue(TEXT("v"), 1);
		Writer->WriteValue(TEXT("eid"), Note->Id);
		Writer->WriteValue(TEXT("space"), TEXT("world"));
		Writer->WriteValue(TEXT("units"), TEXT("cm"));
		Writer->WriteArrayStart(TEXT("strokes"));
		for (const UStroke* Stroke : Note->Strokes)
		{
			Writer->WriteObjectStart();
			Writer->WriteArrayStart(TEXT("points"));
			for (const FVector& Point : Stroke->Points)
			{
				Writer->WriteArrayStart();
				Writer->WriteValue(Point.X);
				Writer->WriteValue(Point.Y);
				Writer->WriteValue(Point.Z);
				Writer->WriteArrayEnd();
			}
			Writer->WriteArrayEnd();
			Writer->WriteObjectEnd();
		}
		Writer->WriteArrayEnd();
		Writer->WriteObjectEnd();
		Writer->Close();
		// The text goes to UTF-8 bytes and back again, so this path also pays for the conversion
		// that a file of bytes needs.
		const FTCHARToUTF8 Utf8(*Text);
		const TArray<uint8> File(reinterpret_cast<const uint8*>(Utf8.Get()), Utf8.Length());
		TSharedPtr<FJsonObject> Root;
		const FString Back = FString(FUTF8ToTCHAR(reinterpret_cast<const ANSICHAR*>(File.GetData()), File.Num()).Get());
		// A failed read returns 0, which never equals the expected 100,000, so the callers skip
		// with an error.
		if (!FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Back), Root) || !Root.IsValid())
		{
			return 0;
		}
		int64_t Points = 0;
		for (const TSharedPtr<FJsonValue>& Stroke : Root->GetArrayField(TEXT("strokes")))
		{
			// Only the array lengths are taken; the coordinates stay JSON values and are not
			// turned into vectors.
			Points += Stroke->AsObject()->GetArrayField(TEXT("points")).Num();
		}
		return Points;
	}
}

static void BM_NoteStrokesWriteAndRead(benchmark::State& State)
{
	// The note is made before the loop, so building its 100,000 points is not timed.
	UVornicNote* Note = MakeNote();
	UVornicNote* Into = NewObject<UVornicNote>();
	Into->AddToRoot();
	for (auto _ : State)
	{
		if (WriteAndRead(Note, Into) != int64_t(NumStrokes) * PointsPerStroke)
		{
			State.SkipWithError("the strokes did not come back whole");
			return;
		}
	}
	State.SetItemsProcessed(int64_t(State.iterations()) * NumStrokes * PointsPerStroke);
}
BENCHMARK(BM_NoteStrokesWriteAndRead)->Unit(benchmark::kMillisecond);

static void BM_EngineJsonAlone(benchmark::State& State)
{
	UVornicNote* Note = MakeNote();
	for (auto _ : State)
	{
		if (JsonAlone(Note) != int64_t(NumStrokes) * PointsPerStroke)
		{
			State.SkipWithError("the document did not read back");
			return;
		}
	}
	State.SetItemsProcessed(int64_t(State.iterations()) * NumStrokes * PointsPerStroke);
}
BENCHMARK(BM_EngineJsonAlone)->Unit(benchmark::kMillisecond);

// The goal: read_over_alone at most 1.3.
static void BM_NoteStrokesOverJsonAlone(benchmark::State& State)
{
	UVornicNote* Note = MakeNote();
	UVornicNote* Into = NewObject<UVornicNote>();
	Into->AddToRoot();
	double RatioSum = 0.0;
	int64_t Rounds = 0;
	for (auto _ : State)
	{
		const double Start = ThreadSeconds();
		const int64_t Ours = WriteAndRead(Note, Into);
		// One reading ends the first pass and starts the second, so the two times meet without a
		// gap.
		const double Middle = ThreadSeconds();
		const int64_t Alone = JsonAlone(Note);
		const double End = ThreadSeconds();
		// Both paths have to return the full count, otherwise a path that lost points would look
		// faster than it is.
		if (Ours != Alone || Ours != int64_t(NumStrokes) * PointsPerStroke)
		{
			State.SkipWithError("a pass did not give the 100,000 points");
			return;
		}
		// Each round adds its own ratio and the counter is their mean, so every round weighs the
		// same: 30 ms against 25 ms adds 1.2, however long the other rounds took.
		RatioSum += (Middle - Start) / (End - Middle);
		++Rounds;
	}
	State.counters["read_over_alone"] = RatioSum / double(Rounds);
}
BENCHMARK(BM_NoteStrokesOverJsonAlone)->Unit(benchmark::kMillisecond)->Iterations(10);
