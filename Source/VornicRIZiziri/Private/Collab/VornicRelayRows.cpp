#include "Collab/VornicRelayRows.h"

#include "Collab/VornicCollab.h"
#include "Collab/VornicRelayKinds.h"
#include "Dom/JsonCompactDocument.h"
#include "Dom/JsonObject.h"
#include "Serialization/JsonTopLevelScan.h"

#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

// The fields ---------------------------------------------------------------------------------------

namespace
{
	// Counts the leading usable values among the first Held of Numbers' values (at most four).
	void CountUsable(FVornicXfFields::FNumbers& Numbers, int32 Held)
	{
		Numbers.Usable = 0;
		while (Numbers.Usable < FMath::Min(Held, 4) && std::isfinite(Numbers.V[Numbers.Usable]) && std::fabs(Numbers.V[Numbers.Usable]) <= 1.0e7)
		{
			++Numbers.Usable;
		}
	}

	void ReadNumbers(const FJsonValue* Value, FVornicXfFields::FNumbers& Out)
	{
		const TArray<TSharedPtr<FJsonValue>>* Array = nullptr;
		if (!Value || !Value->TryGetArray(Array) || !Array)
		{
			return;
		}
		Out.Num = Array->Num();
		// The values up to the first that does not read as a number.
		int32 Held = 0;
		while (Held < FMath::Min(Out.Num, 4) && (*Array)[Held].IsValid() && (*Array)[Held]->TryGetNumber(Out.V[Held]))
		{
			++Held;
		}
		CountUsable(Out, Held);
	}

	TSharedPtr<FJsonValue> NumbersValue(const FVornicXfFields::FNumbers& Numbers)
	{
		TArray<TSharedPtr<FJsonValue>> Values;
		Values.Reserve(Numbers.Num);
		for (int32 Index = 0; Index < Numbers.Num; ++Index)
		{
			Values.Add(MakeShared<FJsonValueNumber>(Numbers.V[Index]));
		}
		return MakeShared<FJsonValueArray>(MoveTemp(Values));
	}
}

FVornicXfFields FVornicXfFields::FromValues(const FJsonValue* P, const FJsonValue* R, const FJsonValue* Rq, const FJsonValue* Par, const FJsonValue* S)
{
	FVornicXfFields Out;
	ReadNumbers(P, Out.P);
	ReadNumbers(R, Out.R);
	ReadNumbers(S, Out.S);
	if (Rq)
	{
		Out.bHasRq = true;
		Rq->TryGetNumber(Out.Rq);
	}
	if (Par)
	{
		Out.bHasPar = true;
		Out.bParIsString = Par->Type == EJson::String;
		Par->TryGetString(Out.Par);
	}
	return Out;
}

// A row --------------------------------------------------------------------------------------------

TArray<TSharedPtr<FJsonValue>> FVornicXfRow::CellValues() const
{
	TArray<TSharedPtr<FJsonValue>> Values;
	Values.Reserve(Cells);
	for (int32 Cell = 0; Cell < Cells; ++Cell)
	{
		switch (Cell)
		{
		case 0:
			Values.Add(MakeShared<FJsonValueString>(Id));
			break;
		case 1:
			Values.Add(NumbersValue(Fields.P));
			break;
		case 2:
			Values.Add(NumbersValue(Fields.R));
			break;
		case 3:
			Values.Add(MakeShared<FJsonValueNumber>(Fields.Rq));
			break;
		case 4:
			Values.Add(MakeShared<FJsonValueString>(Fields.Par));
			break;
		default:
			Values.Add(NumbersValue(Fields.S));
			break;
		}
	}
	return Values;
}

TSharedPtr<FJsonValue> FVornicXfRow::ToJson() const
{
	return Generic.IsValid() ? Generic : MakeShared<FJsonValueArray>(CellValues());
}

// Reading a relay frame -----------------------------------------------------------------------------

namespace
{
	// Reads the row at Place into Row when its cells have the shape the snapshot writes: two to six
	// cells, the id a string, "p", "r" and "s" arrays of up to four numbers, "rq" a number and "par"
	// a string.
	bool ReadShapedRow(const FJsonCompactDocument& Frame, int32 Place, FVornicXfRow& Row)
	{
		if (Frame.KindOf(Place) != EJson::Array)
		{
			return false;
		}
		int32 Cell = 0;
		for (int32 At = Place + 1, End = Frame.EndOf(Place); At < End; At = Frame.EndOf(At), ++Cell)
		{
			const EJson Kind = Frame.KindOf(At);
			if (Cell == 0 || Cell == 4)
			{
				if (Kind != EJson::String)
				{
					return false;
				}
				if (Cell == 0)
				{
					Row.Id = Frame.StringOf(At);
				}
				else
				{
					Row.Fields.bHasPar = true;
					Row.Fields.bParIsString = true;
					Row.Fields.Par = Frame.StringOf(At);
				}
			}
			else if (Cell == 3)
			{
				if (Kind != EJson::Number)
				{
					return false;
				}
				Row.Fields.bHasRq = true;
				Row.Fields.Rq = Frame.NumberOf(At);
			}
			else if (Cell <= 5)
			{
				if (Kind != EJson::Array)
				{
					return false;
				}
				FVornicXfFields::FNumbers& Numbers = Cell == 1 ? Row.Fields.P : (Cell == 2 ? Row.Fields.R : Row.Fields.S);
				for (int32 Value = At + 1, Last = Frame.EndOf(At); Value < Last; ++Value)
				{
					if (Numbers.Num == 4 || Frame.KindOf(Value) != EJson::Number)
					{
						return false;
					}
					Numbers.V[Numbers.Num++] = Frame.NumberOf(Value);
				}
				CountUsable(Numbers, Numbers.Num);
			}
			else
			{
				return false;
			}
		}
		Row.Cells = Cell;
		return Cell >= 2;
	}

	// The transform rows of the array at Place; any row of another shape is kept as the JSON value
	// it is.
	TSharedPtr<FJsonValue> XfRowsOf(const FJsonCompactDocument& Frame, int32 Place)
	{
		TArray<FVornicXfRow> Rows;
		Rows.Reserve(Frame.NumIn(Place));
		for (int32 At = Place + 1, End = Frame.EndOf(Place); At < End; At = Frame.EndOf(At))
		{
			FVornicXfRow& Row = Rows.Emplace_GetRef();
			if (!ReadShapedRow(Frame, At, Row))
			{
				Row = FVornicXfRow();
				Row.Generic = Frame.MakeValue(At);
			}
		}
		return MakeShared<FVornicXfRowsValue>(MoveTemp(Rows));
	}

	// An array or object of a frame's top level, left in the frame's compact form until it is first
	// asked for and then made whole once (on whichever thread asks first); the frame is let go once
	// every such value of it was made, so that a value kept from a frame keeps nothing else of it.
	// The object "state" has its transform rows "xf" made as FVornicXfRowsValue.
	class FFrameFieldValue : public FJsonValue
	{
	public:
		FFrameFieldValue(const TSharedPtr<const FJsonCompactDocument>& InFrame, int32 InPlace, bool bInState)
			: Frame(InFrame)
			, Place(InPlace)
			, bState(bInState)
		{
			Type = InFrame->KindOf(InPlace);
		}

		bool TryGetArray(const TArray<TSharedPtr<FJsonValue>>*& OutArray) const override
		{
			if (Type != EJson::Array)
			{
				return false;
			}
			Make();
			OutArray = &Elements;
			return true;
		}

		bool TryGetArray(TArray<TSharedPtr<FJsonValue>>*& OutArray) override
		{
			const TArray<TSharedPtr<FJsonValue>>* Made = nullptr;
			OutArray = TryGetArray(Made) ? &Elements : nullptr;
			return OutArray != nullptr;
		}

		bool TryGetObject(const TSharedPtr<FJsonObject>*& OutObject) const override
		{
			if (Type != EJson::Object)
			{
				return false;
			}
			Make();
			OutObject = &Object;
			return true;
		}

		bool TryGetObject(TSharedPtr<FJsonObject>*& OutObject) override
		{
			const TSharedPtr<FJsonObject>* Made = nullptr;
			OutObject = TryGetObject(Made) ? &Object : nullptr;
			return OutObject != nullptr;
		}

		bool IsMade() const { return bMade.load(std::memory_order_acquire); }

		// Made now, by up to Workers threads together where it is long.
		void MakeWith(int32 Workers) const { Make(Workers); }

	protected:
		FString GetType() const override { return Type == EJson::Array ? TEXT("Array") : TEXT("Object"); }

	private:
		void Make(int32 Workers = 1) const
		{
			std::call_once(Made, [this, Workers] {
				if (bState)
				{
					const FJsonCompactDocument& Kept = *Frame;
					Object = Kept.MakeObject(Place, [&Kept](const FString& Name, int32 ValuePlace) {
						return Name.Equals(TEXT("xf"), ESearchCase::IgnoreCase) && Kept.KindOf(ValuePlace) == EJson::Array ? XfRowsOf(Kept, ValuePlace) : Kept.MakeValue(ValuePlace);
					});
				}
				else
				{
					const TSharedPtr<FJsonValue> Whole = Frame->MakeValue(Place, Workers);
					TArray<TSharedPtr<FJsonValue>>* Array = nullptr;
					const TSharedPtr<FJsonObject>* Made = nullptr;
					if (Whole->TryGetArray(Array))
					{
						Elements = MoveTemp(*Array);
					}
					else if (Whole->TryGetObject(Made))
					{
						Object = *Made;
					}
				}
				Frame.Reset();
				bMade.store(true, std::memory_order_release);
			});
		}

		mutable TSharedPtr<const FJsonCompactDocument> Frame;
		const int32 Place;
		const bool bState;
		mutable std::once_flag Made;
		mutable std::atomic<bool> bMade{false};
		mutable TArray<TSharedPtr<FJsonValue>> Elements;
		mutable TSharedPtr<FJsonObject> Object;
	};
}

namespace VornicCollab
{
	TSharedPtr<FJsonObject> FromRelayText(const FString& Text, bool* bOutNamedTwice, FRelayFrameBytes* OutBytes, const FJsonReadCheck* Check)
	{
		// The whole frame is checked here (its grammar, and every object's names) and waits in its
		// compact form: its top level is made at once, its arrays and objects when first asked for.
		bool bNamedTwice = false;
		FJsonCompactDocument::FReadWork Work;
		const TSharedPtr<const FJsonCompactDocument> Frame = FJsonCompactDocument::Read(Text, FJsonCompactDocument::EReadFlags::RefuseNamesGivenTwice, &bNamedTwice, &Work, Check);
		if (!Frame.IsValid() || Frame->KindOf(Frame->Root()) != EJson::Object)
		{
			if (bOutNamedTwice)
			{
				*bOutNamedTwice = bNamedTwice;
			}
			if (OutBytes)
			{
				// What the refused reading did: its steps and what it built.
				*OutBytes = FRelayFrameBytes();
				OutBytes->Steps = Work.Steps;
				OutBytes->Compact = Work.Bytes;
				OutBytes->bStopped = Work.bStopped;
			}
			return nullptr;
		}
		// The model bytes of the arrays and objects left in the compact form, and how many there are;
		// of the whole model, found member by member (the frame's words are walked once).
		int64 WaitingModel = 0;
		int32 NumWaiting = 0;
		int64 Model = OutBytes ? int64(Frame->ShellBytesOf(Frame->Root())) : 0;
		TSharedPtr<FJsonObject> Read = Frame->MakeObject(Frame->Root(), [&](const FString& Name, int32 Place) -> TSharedPtr<FJsonValue> {
			const EJson Kind = Frame->KindOf(Place);
			const int64 Member = OutBytes ? int64(Frame->ModelBytesOf(Place)) : 0;
			Model += Member;
			if ((Kind != EJson::Array && Kind != EJson::Object) || Frame->EndOf(Place) == Place + 1)
			{
				// Scalars and empty containers are made at once (and keep nothing of the frame).
				return Frame->MakeValue(Place);
			}
			WaitingModel += Member;
			++NumWaiting;
			return MakeShared<FFrameFieldValue>(Frame, Place, Kind == EJson::Object && Name.Equals(TEXT("state"), ESearchCase::IgnoreCase));
		});
		if (OutBytes)
		{
			// The waiting values' own blocks (with the allocator's header), which stay once made, and the
			// document they share.
			constexpr int64 WaitingBlock = int64(sizeof(SharedPointerInternals::TIntrusiveReferenceController<FFrameFieldValue>)) + 16;
			OutBytes->Whole = Model + NumWaiting * WaitingBlock;
			OutBytes->Compact = NumWaiting == 0 ? Model : Model - WaitingModel + NumWaiting * WaitingBlock + int64(Frame->GetAllocatedSize());
			OutBytes->Steps = Frame->StepsOfReading();
		}
		return Read;
	}

	void MakeWhole(const FJsonObject& Frame, int32 Workers)
	{
		for (const TPair<FString, TSharedPtr<FJsonValue>>& Field : Frame.Values)
		{
			const TArray<TSharedPtr<FJsonValue>>* Array = nullptr;
			const TSharedPtr<FJsonObject>* Object = nullptr;
			if (const FFrameFieldValue* Waiting = Field.Value.IsValid() && (Field.Value->Type == EJson::Array || Field.Value->Type == EJson::Object)
					? dynamic_cast<const FFrameFieldValue*>(Field.Value.Get())
					: nullptr)
			{
				Waiting->MakeWith(Workers);
			}
			else if (Field.Value.IsValid() && !Field.Value->TryGetArray(Array))
			{
				Field.Value->TryGetObject(Object);
			}
		}
	}

	void LetGoWhole(TSharedPtr<FJsonObject>& Frame, int32 Workers)
	{
		// The elements of the frame's made arrays that nothing else holds (under arrays of one element
		// that nothing else holds either), moved out to be let go in runs.
		TArray<TSharedPtr<FJsonValue>> Parts;
		if (Workers > 1 && Frame.IsValid() && Frame.IsUnique())
		{
			for (TPair<FString, TSharedPtr<FJsonValue>>& Field : Frame->Values)
			{
				const FFrameFieldValue* const Waiting = Field.Value.IsValid() ? dynamic_cast<const FFrameFieldValue*>(Field.Value.Get()) : nullptr;
				if (Waiting && !Waiting->IsMade())
				{
					continue;
				}
				TSharedPtr<FJsonValue>* At = &Field.Value;
				TArray<TSharedPtr<FJsonValue>>* Elements = nullptr;
				while (At->IsValid() && At->IsUnique() && (*At)->TryGetArray(Elements) && Elements->Num() == 1)
				{
					At = &(*Elements)[0];
				}
				if (At->IsValid() && At->IsUnique() && (*At)->TryGetArray(Elements))
				{
					Parts.Append(MoveTemp(*Elements));
					Elements->Empty();
				}
			}
		}
		constexpr int32 LeastEach = 1024;
		const int32 Runs = FMath::Min(Workers, Parts.Num() / LeastEach);
		if (Runs >= 2)
		{
			const auto LetGoRun = [&Parts, Runs](int32 Run) {
				const int32 End = int32(int64(Parts.Num()) * (Run + 1) / Runs);
				for (int32 Index = int32(int64(Parts.Num()) * Run / Runs); Index < End; ++Index)
				{
					Parts[Index].Reset();
				}
			};
			std::vector<std::thread> Others;
			Others.reserve(size_t(Runs - 1));
			for (int32 Run = 1; Run < Runs; ++Run)
			{
				Others.emplace_back(LetGoRun, Run);
			}
			LetGoRun(0);
			for (std::thread& Other : Others)
			{
				Other.join();
			}
		}
		Parts.Empty();
		Frame.Reset();
	}

	bool IsWhole(const FJsonObject& Frame)
	{
		for (const TPair<FString, TSharedPtr<FJsonValue>>& Field : Frame.Values)
		{
			const FFrameFieldValue* Waiting = Field.Value.IsValid() && (Field.Value->Type == EJson::Array || Field.Value->Type == EJson::Object)
				? dynamic_cast<const FFrameFieldValue*>(Field.Value.Get())
				: nullptr;
			if (Waiting && !Waiting->IsMade())
			{
				return false;
			}
		}
		return true;
	}

	bool RelayHeadOf(const FString& Text, FVornicRelayHead& Out, bool* bOutNamedTwice)
	{
		Out = FVornicRelayHead();
		// Names given twice are refused in every object, as the full reading refuses them: a frame
		// the head takes (as the relay's own, unpaid) is one the readers take.
		bool bNamedTwice = false;
		const bool bObject = FJsonTopLevelScan::Scan(
			Text,
			[&](const FJsonTopLevelMember& Member) {
				if (Member.NameIs(TEXT("from")))
				{
					Out.From = Member.Type == EJson::Number ? VornicRelayKinds::PeerOfNumber(Member.Number) : -1;
					return Out.From != -1;
				}
				if (Member.NameIs(TEXT("t")) && Member.Type == EJson::String)
				{
					Out.Type = FString(Member.StringLen, Member.String);
				}
				return true;
			},
			FJsonTopLevelScan::EFlags::RefuseNamesGivenTwice, &bNamedTwice);
		if (bOutNamedTwice)
		{
			*bOutNamedTwice = bNamedTwice;
		}
		if (!bObject)
		{
			Out = FVornicRelayHead();
			return false;
		}
		return true;
	}

	bool RelaySenderOf(const FString& Text, int32& OutFrom, bool* bOutNamedTwice)
	{
		FVornicRelayHead Head;
		const bool bRead = RelayHeadOf(Text, Head, bOutNamedTwice);
		OutFrom = Head.From;
		return bRead;
	}
}
