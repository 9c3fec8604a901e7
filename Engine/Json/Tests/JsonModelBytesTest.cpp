#include "Dom/JsonCompactDocument.h"
#include "HeapHeld.h"
#include "JsonSameModel.h"
#include "JsonTestUtil.h"

#include <gtest/gtest.h>

namespace
{
	FString Repeated(const FString& Element, int32 Count)
	{
		TArray<FString> Elements;
		Elements.Init(Element, Count);
		return TEXT("[") + FString::Join(Elements, TEXT(",")) + TEXT("]");
	}

	FString ObjectOf(int32 Members, const TCHAR* Value)
	{
		TArray<FString> Fields;
		for (int32 N = 0; N < Members; ++N)
		{
			Fields.Add(FString::Printf(TEXT("\"m%d\":%s"), N, Value));
		}
		return TEXT("{") + FString::Join(Fields, TEXT(",")) + TEXT("}");
	}
}

// What a compact document says the model of a value will hold, before it is made, is never less
// than what the made model takes from the heap (every block with the allocator's header and step),
// and not much more, for the shapes whose models hold the most, objects of every size of members,
// strings of every length and rows of every kind of value.
TEST(JsonModelBytes, TheModelsBytesAreFoundBeforeItIsMadeAndNeverTooFewOfThem)
{
	if (!VornicTests::HeapHeldIsMeasured())
	{
		GTEST_SKIP() << "the sanitizers' allocator reports no heap in use";
	}
	const FString Row = TEXT(R"({"guid":"6f9619ff-8b86-d011-b42d-00c04fc91234","name":"node \u00e9","p":[1.25,1.5,0.75],"on":true,"n":null,"e":"","o":{}})");
	struct FCase
	{
		const TCHAR* Name;
		FString Text;
	};
	const FCase Cases[] = {
		{TEXT("empty objects"), Repeated(TEXT("{}"), 60000)},
		{TEXT("objects of one member"), Repeated(TEXT("{\"a\":0}"), 60000)},
		{TEXT("objects of eight members"), Repeated(ObjectOf(8, TEXT("1")), 6000)},
		{TEXT("objects of nine members"), Repeated(ObjectOf(9, TEXT("true")), 6000)},
		{TEXT("objects of forty members"), Repeated(ObjectOf(40, TEXT("null")), 1500)},
		{TEXT("one object of many members"), ObjectOf(50000, TEXT("\"v\""))},
		{TEXT("long names"), Repeated(TEXT("{\"a name longer than the string's own room\":[],\"b\":{}}"), 20000)},
		{TEXT("rows"), Repeated(Row, 6000)},
		{TEXT("empty arrays"), Repeated(TEXT("[]"), 60000)},
		{TEXT("arrays of numbers"), Repeated(TEXT("[1,2.5,3]"), 30000)},
		{TEXT("nesting"), Repeated(FString::ChrN(500, TEXT('[')) + FString::ChrN(500, TEXT(']')), 200)},
		{TEXT("nested objects"), Repeated(TEXT("{\"x\":{\"y\":{\"z\":{}}}}"), 20000)},
		{TEXT("short strings"), Repeated(TEXT("\"abc\""), 60000)},
		{TEXT("strings of every length"), Repeated(TEXT("\"") + FString::ChrN(7, TEXT('s')) + TEXT("\",\"") + FString::ChrN(8, TEXT('s')) + TEXT("\",\"") + FString::ChrN(130, TEXT('s')) + TEXT("\""), 8000)},
		{TEXT("one long string"), TEXT("\"") + FString::ChrN(1 << 20, TEXT('s')) + TEXT("\"")},
	};
	for (const FCase& Case : Cases)
	{
		const TSharedPtr<const FJsonCompactDocument> Compact = FJsonCompactDocument::Read(Case.Text);
		ASSERT_TRUE(Compact.IsValid()) << U8(Case.Name);
		// The document as a whole (found as it was read), and its first element or member's value
		// where that holds more (found from its words).
		TArray<int32> Places = {Compact->Root()};
		if (Compact->NumIn(Compact->Root()) > 0 && Compact->EndOf(Compact->Root() + 1) - Compact->Root() > 64)
		{
			Places.Add(Compact->KindOf(Compact->Root()) == EJson::Object ? Compact->Root() + 2 : Compact->Root() + 1);
		}
		for (const int32 Place : Places)
		{
			const int64 Estimate = int64(Compact->ModelBytesOf(Place));
			const int64 Made = VornicTests::HeapHeldBy([&Compact, Place] { return Compact->MakeValue(Place); });
			// Within a page: what the allocator's own books take.
			EXPECT_GE(Estimate + 4096, Made) << U8(Case.Name) << " at " << Place;
			EXPECT_LE(double(Estimate), 1.05 * double(Made)) << U8(Case.Name) << " at " << Place;
		}
	}
}

// A long value made by several threads together is the model one thread makes: arrays, objects
// (a name given twice keeping its last value where the first stood), a long value under containers
// of one element or member, and values too short to share.
TEST(JsonModelBytes, AModelMadeByThreadsTogetherIsTheModelOneThreadMakes)
{
	const FString Long = Repeated(TEXT("[1,{\"a\":\"x\"},[],{}]"), 120000);
	TArray<FString> Members;
	for (int32 N = 0; N < 150000; ++N)
	{
		Members.Add(FString::Printf(TEXT("\"m%d\":[%d,\"%d\"]"), N % 100000, N, N));
	}
	// Whether the model is long enough to be shared: then the other threads' processor time is told
	// to the maker, so that what it costs is charged whole.
	const struct
	{
		FString Text;
		bool bShared;
	} Cases[] = {
		{Long, true},
		{TEXT("{") + FString::Join(Members, TEXT(",")) + TEXT("}"), true},
		{TEXT("[[{\"only\":") + Long + TEXT("}]]"), true},
		{Repeated(FString::ChrN(300, TEXT('[')) + TEXT("7") + FString::ChrN(300, TEXT(']')), 3000), true},
		{TEXT("[1,2,3]"), false},
		{TEXT("\"text\""), false},
	};
	for (const auto& Case : Cases)
	{
		const FString& Text = Case.Text;
		const TSharedPtr<const FJsonCompactDocument> Compact = FJsonCompactDocument::Read(Text);
		ASSERT_TRUE(Compact.IsValid()) << U8(Text.Left(40));
		std::string Where;
		double OthersSeconds = 0.0;
		EXPECT_TRUE(JsonTest::SameModel(Compact->MakeValue(Compact->Root(), 4, &OthersSeconds), Compact->MakeValue(Compact->Root()), &Where)) << U8(Text.Left(40)) << ": " << Where;
		EXPECT_EQ(OthersSeconds > 0.0, Case.bShared) << U8(Text.Left(40)) << ": " << OthersSeconds;
	}
}

// The steps of a reading are counted as it reads, one a character, four for each character of a
// number that no one exact product gives (of a whole number of 53 bits at most and a power of ten up
// to 22), which is read digit by digit again, six for an escape however short, in a string or a
// name, and twelve for each array or object: whatever the machine or the build. A reading that
// refuses its text says what it did up to the step it refused, and what it had built by then.
TEST(JsonModelBytes, TheStepsOfAReadingAreCountedOneACharacterAndFourForANumberReadDigitByDigit)
{
	constexpr int64 C = FJsonCompactDocument::ContainerSteps;
	struct FCase
	{
		const TCHAR* Text;
		int64 Steps;
		bool bRefused = false;
	};
	const FCase Cases[] = {
		{TEXT("[1.5,  true, \"text\", {\"a\":null}]"), 32 + 2 * C},
		{TEXT("[123456789012345, 1e22, 0e400, -25e-22]"), 39 + C},
		{TEXT("[2.5e-22,9007199254740993]"), 3 + 4 * 7 + 4 * 16 + C},
		{TEXT("[12345678901234567890]"), 2 + 4 * 20 + C},
		{TEXT("[1e23,1]"), 4 + 4 * 4 + C},
		{TEXT("{\"n\":1.2345678901234567e-10}"), 6 + 4 * 22 + C},
		{TEXT("[\"a\\nb\\u00e9\\\\\"]"), 4 + 1 + 6 + 1 + 6 + 6 + C},
		{TEXT("{\"\\t\":\"\\/\"}"), 7 + 6 + 6 + C},
		// Refused: read up to the comma before the step it refused.
		{TEXT("[[1],[2],[3],x]"), 12 + 4 * C, true},
		{TEXT("{\"a\":[1,2,3],\"A\":0}"), 12 + 2 * C, true},
	};
	for (const FCase& Case : Cases)
	{
		FJsonCompactDocument::FReadWork Work;
		const TSharedPtr<const FJsonCompactDocument> Compact = FJsonCompactDocument::Read(Case.Text, FJsonCompactDocument::EReadFlags::RefuseNamesGivenTwice, nullptr, &Work);
		ASSERT_EQ(Compact.IsValid(), !Case.bRefused) << U8(Case.Text);
		EXPECT_EQ(Work.Steps, Case.Steps) << U8(Case.Text);
		EXPECT_GT(Work.Bytes, 0) << U8(Case.Text);
		if (Compact.IsValid())
		{
			EXPECT_EQ(Compact->StepsOfReading(), Case.Steps) << U8(Case.Text);
		}
	}
}

// A reading with a check asks it each time what it read would hold Every more bytes made whole, and
// stops where the check says so: the text is refused there, having done only part of its steps; a
// check that always goes on changes nothing of the document.
TEST(JsonModelBytes, AReadingStopsWhereItsCheckSaysSoHavingDoneOnlyThatMuch)
{
	FString Text = TEXT("[");
	for (int32 Index = 0; Index < 20000; ++Index)
	{
		Text += Index ? TEXT(",{\"a\":[]}") : TEXT("{\"a\":[]}");
	}
	Text += TEXT("]");
	FJsonCompactDocument::FReadWork Whole;
	const TSharedPtr<const FJsonCompactDocument> Read = FJsonCompactDocument::Read(Text, FJsonCompactDocument::EReadFlags::None, nullptr, &Whole);
	ASSERT_TRUE(Read.IsValid());
	const int64 ModelBytes = int64(Read->ModelBytesOf(Read->Root()));

	TArray<int64> Asked;
	const auto GoesOn = [&Asked](int64 Built) {
		Asked.Add(Built);
		return true;
	};
	const FJsonReadCheck Always{ModelBytes / 10, GoesOn};
	FJsonCompactDocument::FReadWork Checked;
	const TSharedPtr<const FJsonCompactDocument> Same = FJsonCompactDocument::Read(Text, FJsonCompactDocument::EReadFlags::None, nullptr, &Checked, &Always);
	ASSERT_TRUE(Same.IsValid());
	EXPECT_FALSE(Checked.bStopped);
	EXPECT_EQ(Checked.Steps, Whole.Steps);
	EXPECT_EQ(int64(Same->ModelBytesOf(Same->Root())), ModelBytes);
	ASSERT_GE(Asked.Num(), 8);
	EXPECT_LE(Asked.Num(), 10);
	for (int32 Index = 1; Index < Asked.Num(); ++Index)
	{
		EXPECT_GE(Asked[Index] - Asked[Index - 1], ModelBytes / 10) << Index;
	}
	EXPECT_LE(Asked.Last(), ModelBytes);

	const auto StopsPastAThird = [ModelBytes](int64 Built) { return Built < ModelBytes / 3; };
	const FJsonReadCheck Stopping{ModelBytes / 10, StopsPastAThird};
	FJsonCompactDocument::FReadWork Stopped;
	EXPECT_FALSE(FJsonCompactDocument::Read(Text, FJsonCompactDocument::EReadFlags::None, nullptr, &Stopped, &Stopping).IsValid());
	EXPECT_TRUE(Stopped.bStopped);
	EXPECT_GT(Stopped.Steps, Whole.Steps / 4);
	EXPECT_LT(Stopped.Steps, Whole.Steps / 2) << "stopped soon after a third of the model";
}
