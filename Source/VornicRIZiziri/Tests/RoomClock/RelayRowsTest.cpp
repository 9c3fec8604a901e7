// Relay frames read with their snapshot's transform rows kept as numbers: every reader still sees the
// document the JSON reader would give, a frame that names a field twice is refused as before, and the rows read straight say what
// the same rows read as JSON say.
#include "Collab/VornicCollab.h"
#include "Collab/VornicRelayRows.h"
#include "HeapHeld.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <thread>

namespace
{
	const FJsonValue* XfOf(const TSharedPtr<FJsonObject>& Frame, const TCHAR* StateKey = TEXT("state"), const TCHAR* RowsKey = TEXT("xf"))
	{
		const TSharedPtr<FJsonObject>* State = nullptr;
		if (!Frame.IsValid() || !Frame->TryGetObjectField(StateKey, State) || !State)
		{
			return nullptr;
		}
		const TSharedPtr<FJsonValue>* Rows = (*State)->Values.Find(RowsKey);
		return Rows && Rows->IsValid() ? Rows->Get() : nullptr;
	}

	void ExpectSameNumbers(const FVornicXfFields::FNumbers& Read, const FVornicXfFields::FNumbers& Json, const std::string& What)
	{
		EXPECT_EQ(Read.Num, Json.Num) << What;
		EXPECT_EQ(Read.Usable, Json.Usable) << What;
		for (int32 Index = 0; Index < Json.Usable; ++Index)
		{
			EXPECT_EQ(Read.V[Index], Json.V[Index]) << What << " value " << Index;
		}
	}
}

TEST(RelayRows, AFramesRowsReadStraightGiveTheDocumentTheJsonReaderGives)
{
	const FString Id = TEXT("0000000a-0000-0000-0000-0000000000b1");
	struct FCase
	{
		const char* What;
		FString Rows;
		// How many rows are read into numbers and text (the rest are kept as JSON values).
		int32 Read;
	};
	const FCase Cases[] = {
		{"rows as the snapshot writes them", FString::Printf(TEXT("[\"%s\",[1.5,-2,3e-3],[0,0,0.7071067811865476,0.7071067811865476],1,\"\",[1,1,1]],[\"%s\",[4,5,6],[0,90,0],0,\"scene\",[2,2,2]]"), *Id, *Id.ToUpper()), 2},
		{"fewer cells", FString::Printf(TEXT("[\"%s\",[1,2,3]],[\"{%s}\",[1,2,3],[0,0,0,1],1]"), *Id, *Id), 2},
		{"short and long number lists", FString::Printf(TEXT("[\"%s\",[1,2],[],1,\"p\",[1,2,3,4]]"), *Id), 1},
		{"numbers out of range", FString::Printf(TEXT("[\"%s\",[1,2e8,3],[0,0,0,1],1,\"\",[1e7,-1e7,1e-300]]"), *Id), 1},
		{"an escaped id and parent", FString::Printf(TEXT("[\"\\u0030%s\",[1,2,3],[0,0,0,1],1,\"a\\\"b\\\\c\",[1,1,1]]"), *Id.RightChop(1)), 1},
		{"numbers given as text", FString::Printf(TEXT("[\"%s\",[\"1\",\"2\",\"3\"],[0,0,0,1],1,\"\",[1,1,1]]"), *Id), 0},
		{"five numbers", FString::Printf(TEXT("[\"%s\",[1,2,3,4,5],[0,0,0,1],1,\"\",[1,1,1]]"), *Id), 0},
		{"other kinds of cells", FString::Printf(TEXT("[\"%s\",null,[0,0,0,1],true,7,[1,1,1]],[\"%s\",[1,2,3],[0,0,0,1],\"1\",\"\",[1,1,1]],[5,[1,2,3]]"), *Id, *Id), 0},
		{"a seventh cell", FString::Printf(TEXT("[\"%s\",[1,2,3],[0,0,0,1],1,\"\",[1,1,1],0]"), *Id), 0},
		{"nested values", FString::Printf(TEXT("[\"%s\",[[1],2,3]],[\"%s\",{\"x\":1,\"y\":[2]}],{\"guid\":\"%s\"},\"%s\",3,null,[],[\"%s\"]"), *Id, *Id, *Id, *Id, *Id), 0},
		{"no rows", FString(), 0},
	};
	for (const FCase& Case : Cases)
	{
		const FString Text = FString::Printf(TEXT("{\"t\":\"sync\",\"for\":2,\"state\":{\"lin\":3,\"xf\":[%s],\"vis\":[]},\"from\":1}"), *Case.Rows);
		const TSharedPtr<FJsonObject> Frame = VornicCollab::FromRelayText(Text);
		const TSharedPtr<FJsonObject> Json = VornicCollab::FromJson(Text);
		ASSERT_TRUE(Frame.IsValid()) << Case.What;
		ASSERT_TRUE(Json.IsValid()) << Case.What;
		const FJsonValue* Xf = XfOf(Frame);
		ASSERT_NE(Xf, nullptr) << Case.What;
		const TArray<FVornicXfRow>* Rows = FVornicXfRowsValue::RowsOf(*Xf);
		ASSERT_NE(Rows, nullptr) << Case.What;
		int32 Read = 0;
		for (const FVornicXfRow& Row : *Rows)
		{
			Read += Row.Generic.IsValid() ? 0 : 1;
		}
		EXPECT_EQ(Read, Case.Read) << Case.What;

		// The fields of each row read straight are those its JSON cells give.
		const TArray<TSharedPtr<FJsonValue>>& JsonRows = XfOf(Json)->AsArray();
		ASSERT_EQ(Rows->Num(), JsonRows.Num()) << Case.What;
		for (int32 Index = 0; Index < Rows->Num(); ++Index)
		{
			const FVornicXfRow& Row = (*Rows)[Index];
			if (Row.Generic.IsValid())
			{
				continue;
			}
			const TArray<TSharedPtr<FJsonValue>>& Cells = JsonRows[Index]->AsArray();
			const auto Cell = [&Cells](int32 At) { return At < Cells.Num() ? Cells[At].Get() : nullptr; };
			const FVornicXfFields Fields = FVornicXfFields::FromValues(Cell(1), Cell(2), Cell(3), Cell(4), Cell(5));
			const std::string What = std::string(Case.What) + " row " + std::to_string(Index);
			EXPECT_EQ(Row.Id, Cells[0]->AsString()) << What;
			EXPECT_EQ(Row.Cells, Cells.Num()) << What;
			ExpectSameNumbers(Row.Fields.P, Fields.P, What + " p");
			ExpectSameNumbers(Row.Fields.R, Fields.R, What + " r");
			ExpectSameNumbers(Row.Fields.S, Fields.S, What + " s");
			EXPECT_EQ(Row.Fields.bHasRq, Fields.bHasRq) << What;
			EXPECT_EQ(Row.Fields.Rq, Fields.Rq) << What;
			EXPECT_EQ(Row.Fields.bHasPar, Fields.bHasPar) << What;
			EXPECT_EQ(Row.Fields.bParIsString, Fields.bParIsString) << What;
			EXPECT_TRUE(Row.Fields.Par.Equals(Fields.Par, ESearchCase::CaseSensitive)) << What;
		}

		// Every other reader sees the same document, in the same order, as the rows stay read.
		EXPECT_TRUE(FJsonValue::CompareEqual(FJsonValueObject(Frame), FJsonValueObject(Json))) << Case.What;
		EXPECT_EQ(VornicCollab::ToJson(Frame.ToSharedRef()), VornicCollab::ToJson(Json.ToSharedRef())) << Case.What;
		EXPECT_NE(FVornicXfRowsValue::RowsOf(*Xf), nullptr) << Case.What;
	}
}

TEST(RelayRows, OnlyTheStatesRowsAreReadStraightAndAFrameNamingAFieldTwiceIsRefused)
{
	const FString Row = TEXT("[\"0000000a-0000-0000-0000-0000000000b1\",[1,2,3],[0,0,0,1],1,\"\",[1,1,1]]");
	// Rows elsewhere are a plain array; the names are found as an object finds them, in any case.
	const TSharedPtr<FJsonObject> Upper = VornicCollab::FromRelayText(FString::Printf(TEXT("{\"State\":{\"XF\":[%s]}}"), *Row));
	ASSERT_NE(XfOf(Upper), nullptr);
	EXPECT_NE(FVornicXfRowsValue::RowsOf(*XfOf(Upper)), nullptr);
	const TSharedPtr<FJsonObject> Top = VornicCollab::FromRelayText(FString::Printf(TEXT("{\"xf\":[%s],\"x\":{\"xf\":[%s]},\"state\":{\"s\":{\"xf\":[%s]}}}"), *Row, *Row, *Row));
	ASSERT_TRUE(Top.IsValid());
	EXPECT_EQ(FVornicXfRowsValue::RowsOf(*Top->Values[TEXT("xf")]), nullptr);
	EXPECT_EQ(FVornicXfRowsValue::RowsOf(*XfOf(Top, TEXT("x"))), nullptr);
	EXPECT_EQ(XfOf(Top, TEXT("state"), TEXT("s"))->Type, EJson::Object);

	struct FCase
	{
		const char* What;
		FString Text;
		// The refusal is for a name given twice.
		bool bTwice;
	};
	const FCase Refused[] = {
		{"the rows twice", FString::Printf(TEXT("{\"state\":{\"xf\":[%s],\"XF\":[]}}"), *Row), true},
		{"the rows after another field of their name", FString::Printf(TEXT("{\"state\":{\"xf\":1,\"xf\":[%s]}}"), *Row), true},
		{"a name twice in an odd row", TEXT("{\"state\":{\"xf\":[[\"a\",{\"p\":1,\"P\":2}]]}}"), true},
		{"a name twice in a wide object", TEXT("{\"t\":\"ev\",\"o\":{\"k0\":0,\"k1\":1,\"k2\":2,\"k3\":3,\"k4\":4,\"k5\":5,\"k6\":6,\"k7\":7,\"k8\":8,\"k9\":9,\"K2\":0}}"), true},
		{"the state twice", FString::Printf(TEXT("{\"state\":{\"xf\":[%s]},\"state\":{}}"), *Row), true},
		{"a row cut short", TEXT("{\"state\":{\"xf\":[[\"a\",[1,2,3]]"), false},
		{"rows cut short", FString::Printf(TEXT("{\"state\":{\"xf\":[%s"), *Row), false},
		{"text after the frame", FString::Printf(TEXT("{\"state\":{\"xf\":[%s]}} x"), *Row), false},
		{"a frame that is an array", FString::Printf(TEXT("[{\"state\":{\"xf\":[%s]}}]"), *Row), false},
	};
	for (const FCase& Case : Refused)
	{
		bool bTwice = !Case.bTwice;
		EXPECT_FALSE(VornicCollab::FromRelayText(Case.Text, &bTwice).IsValid()) << Case.What;
		EXPECT_EQ(bTwice, Case.bTwice) << Case.What;
	}
}

TEST(RelayRows, AFramesArraysAndObjectsAreMadeOnceWhenFirstAskedForOrMadeWholeFromAnyThread)
{
	FString Rows;
	for (int32 Index = 0; Index < 2000; ++Index)
	{
		Rows += FString::Printf(TEXT("%s{\"guid\":\"g%d\",\"p\":[%d.25,1.5,0.75],\"on\":true}"), Index ? TEXT(",") : TEXT(""), Index, Index);
	}
	const FString Text = FString::Printf(TEXT("{\"t\":\"ev\",\"rows\":[%s],\"meta\":{\"a\":[1,{\"b\":null}]},\"state\":{\"xf\":[[\"a\",[1,2,3]]]}}"), *Rows);
	const TSharedPtr<FJsonObject> Frame = VornicCollab::FromRelayText(Text);
	ASSERT_TRUE(Frame.IsValid());
	// Two threads ask for the same values at once (one making the whole frame first, as a reading
	// thread would while the other hands it over): each is made once, and both get it.
	const TArray<TSharedPtr<FJsonValue>>* RowsSeen[2] = {nullptr, nullptr};
	const TSharedPtr<FJsonObject>* MetaSeen[2] = {nullptr, nullptr};
	const FJsonValue* XfSeen[2] = {nullptr, nullptr};
	{
		std::thread Askers[2];
		for (int32 Index = 0; Index < 2; ++Index)
		{
			Askers[Index] = std::thread([&, Index] {
				if (Index == 0)
				{
					VornicCollab::MakeWhole(*Frame);
				}
				Frame->TryGetArrayField(TEXT("rows"), RowsSeen[Index]);
				Frame->TryGetObjectField(TEXT("meta"), MetaSeen[Index]);
				XfSeen[Index] = XfOf(Frame);
			});
		}
		for (std::thread& Asker : Askers)
		{
			Asker.join();
		}
	}
	ASSERT_NE(RowsSeen[0], nullptr);
	EXPECT_EQ(RowsSeen[0], RowsSeen[1]);
	EXPECT_EQ(RowsSeen[0]->Num(), 2000);
	ASSERT_NE(MetaSeen[0], nullptr);
	EXPECT_EQ(MetaSeen[0]->Get(), MetaSeen[1]->Get());
	ASSERT_NE(XfSeen[0], nullptr);
	EXPECT_EQ(XfSeen[0], XfSeen[1]);
	EXPECT_NE(FVornicXfRowsValue::RowsOf(*XfSeen[0]), nullptr);
	EXPECT_EQ(VornicCollab::ToJson(Frame.ToSharedRef()), VornicCollab::ToJson(VornicCollab::FromJson(Text).ToSharedRef()));

	// Made values can change as any model's can.
	TArray<TSharedPtr<FJsonValue>>* Changing = nullptr;
	ASSERT_TRUE(Frame->Values[TEXT("rows")]->TryGetArray(Changing));
	Changing->SetNum(1);
	EXPECT_EQ(Frame->GetArrayField(TEXT("rows")).Num(), 1);
}

namespace
{
	// Values that count, once freed, how many were freed and on how many threads.
	struct FFreeings
	{
		std::mutex Lock;
		std::set<std::thread::id> Threads;
		int32 Freed = 0;
	};

	class FCountedFree : public FJsonValueNull
	{
	public:
		explicit FCountedFree(FFreeings& InFreeings) : Freeings(InFreeings) {}
		~FCountedFree() override
		{
			std::lock_guard<std::mutex> Guard(Freeings.Lock);
			Freeings.Threads.insert(std::this_thread::get_id());
			++Freeings.Freed;
		}

	private:
		FFreeings& Freeings;
	};

	// A frame made whole whose "d" holds one array of Count values that count their freeing.
	TSharedPtr<FJsonObject> FrameOfCountedValues(FFreeings& Freeings, int32 Count)
	{
		const FString Text = TEXT(R"({"t":"ev","d":[[0]],"e":[1,2]})");
		const TSharedPtr<FJsonObject> Frame = VornicCollab::FromRelayText(Text);
		VornicCollab::MakeWhole(*Frame);
		TArray<TSharedPtr<FJsonValue>>* Outer = nullptr;
		TArray<TSharedPtr<FJsonValue>>* Inner = nullptr;
		if (Frame->Values[TEXT("d")]->TryGetArray(Outer) && (*Outer)[0]->TryGetArray(Inner))
		{
			Inner->Reset();
			for (int32 Index = 0; Index < Count; ++Index)
			{
				Inner->Add(MakeShared<FCountedFree>(Freeings));
			}
		}
		return Frame;
	}
}

// A long frame made whole is let go by several threads together where nothing else holds it (its
// arrays' elements in runs, below arrays of one element); what another holder keeps of it stays
// whole, and goes when that holder lets it go.
TEST(RelayRows, ALongFrameIsLetGoByThreadsTogetherButWhatAnotherHoldsOfItStays)
{
	constexpr int32 Count = 20000;
	{
		FFreeings Freeings;
		TSharedPtr<FJsonObject> Frame = FrameOfCountedValues(Freeings, Count);
		VornicCollab::LetGoWhole(Frame, 4);
		EXPECT_FALSE(Frame.IsValid());
		EXPECT_EQ(Freeings.Freed, Count);
		EXPECT_GE(Freeings.Threads.size(), 2u);
	}
	{
		FFreeings Freeings;
		TSharedPtr<FJsonObject> Frame = FrameOfCountedValues(Freeings, Count);
		TSharedPtr<FJsonValue> Kept = Frame->Values[TEXT("d")];
		VornicCollab::LetGoWhole(Frame, 4);
		EXPECT_EQ(Freeings.Freed, 0);
		const TArray<TSharedPtr<FJsonValue>>* Outer = nullptr;
		ASSERT_TRUE(Kept->TryGetArray(Outer));
		EXPECT_EQ((*Outer)[0]->AsArray().Num(), Count);
		Kept.Reset();
		EXPECT_EQ(Freeings.Freed, Count);
		EXPECT_EQ(Freeings.Threads.size(), 1u);
	}
}

TEST(RelayRows, RowsAskedForToChangeAreOnlyTheirJsonFromThen)
{
	const TSharedPtr<FJsonObject> Frame = VornicCollab::FromRelayText(TEXT("{\"state\":{\"xf\":[[\"a\",[1,2,3]],[\"b\",[4,5,6]]]}}"));
	const TSharedPtr<FJsonValue>* Xf = Frame->GetObjectField(TEXT("state"))->Values.Find(TEXT("xf"));
	ASSERT_NE(FVornicXfRowsValue::RowsOf(**Xf), nullptr);
	TArray<TSharedPtr<FJsonValue>>* Elements = nullptr;
	ASSERT_TRUE((*Xf)->TryGetArray(Elements));
	ASSERT_EQ(Elements->Num(), 2);
	Elements->RemoveAt(0);
	EXPECT_EQ(FVornicXfRowsValue::RowsOf(**Xf), nullptr) << "the read rows no longer say what the array holds";
	EXPECT_EQ(VornicCollab::ToJson(Frame.ToSharedRef()), TEXT("{\"state\":{\"xf\":[[\"b\",[4,5,6]]]}}"));
}

// What a read frame is counted at (what the intake weighs it by) is never less than what it takes
// from the heap, as read (its top level made, the rest compact) and once made whole, for the
// heaviest shapes, a wide top level, strings, and a snapshot's transform rows.
TEST(RelayRows, AReadFrameIsCountedAtNoLessThanItHoldsAsReadAndMadeWhole)
{
	if (!VornicTests::HeapHeldIsMeasured())
	{
		GTEST_SKIP() << "the sanitizers' allocator reports no heap in use";
	}
	const auto Repeated = [](const FString& Element, int32 Count) {
		TArray<FString> Elements;
		Elements.Init(Element, Count);
		return FString::Join(Elements, TEXT(","));
	};
	const FString Row = TEXT("[\"6f9619ff-8b86-d011-b42d-00c04fc91234\",[1.25,1.5,0.75],[0,0,0.7071,0.7071],1,\"scene\",[1,1,1]]");
	TArray<FString> Members;
	for (int32 N = 0; N < 20000; ++N)
	{
		Members.Add(FString::Printf(TEXT("\"m%d\":%d"), N, N));
	}
	struct FCase
	{
		const char* What;
		FString Text;
	};
	const FCase Cases[] = {
		{"objects of a member", TEXT("{\"t\":\"ev\",\"d\":[") + Repeated(TEXT("{\"a\":0}"), 60000) + TEXT("],\"e\":{\"x\":[") + Repeated(TEXT("{}"), 30000) + TEXT("]}}")},
		{"nesting", TEXT("{\"t\":\"ev\",\"d\":[") + Repeated(FString::ChrN(400, TEXT('[')) + FString::ChrN(400, TEXT(']')), 200) + TEXT("]}")},
		{"arrays and strings", TEXT("{\"t\":\"ev\",\"a\":[") + Repeated(TEXT("[]"), 60000) + TEXT("],\"s\":[") + Repeated(TEXT("\"a string of some length\""), 20000) + TEXT("]}")},
		{"a wide top level", TEXT("{\"t\":\"ev\",") + FString::Join(Members, TEXT(",")) + TEXT("}")},
		{"transform rows", TEXT("{\"t\":\"sync\",\"state\":{\"lin\":3,\"xf\":[") + Repeated(Row, 20000) + TEXT("],\"vis\":[") + Repeated(TEXT("[\"6f9619ff-8b86-d011-b42d-00c04fc91234\",1]"), 20000) + TEXT("]}}")},
	};
	for (const FCase& Case : Cases)
	{
		VornicCollab::FRelayFrameBytes Counted;
		ASSERT_TRUE(VornicCollab::FromRelayText(Case.Text, nullptr, &Counted).IsValid()) << Case.What;
		const int64 AsRead = VornicTests::HeapHeldBy([&Case] { return VornicCollab::FromRelayText(Case.Text); });
		const int64 Whole = VornicTests::HeapHeldBy([&Case] {
			const TSharedPtr<FJsonObject> Frame = VornicCollab::FromRelayText(Case.Text);
			VornicCollab::MakeWhole(*Frame);
			return Frame;
		});
		// Within a page: what the allocator's own books take.
		EXPECT_GE(Counted.Compact + 4096, AsRead) << Case.What;
		EXPECT_GE(Counted.Whole + 4096, Whole) << Case.What;
	}
}
