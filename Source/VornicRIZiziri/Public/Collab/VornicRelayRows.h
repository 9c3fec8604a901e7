// Arrays read straight from a relay frame into plain items instead of a tree of JSON values. A room
// snapshot carries one transform row per moved node ([guid, p, r, rq, par, s]); a late joiner's
// snapshot can hold tens of thousands of them. The relay text reader keeps the rows of a frame's
// "state"."xf" as plain numbers and text, and the session applies them from there. To every other
// reader they are ordinary JSON arrays, made on first use.
#pragma once

#include "CoreMinimal.h"
#include "Dom/JsonValue.h"

// A transform record's fields ("p", "r", "rq", "par", "s") as numbers and text, read once from a
// record object, from a row's cells or from the frame's text.
struct VORNICRIZIZIRI_API FVornicXfFields
{
	// An array field: how many values it holds (0 when absent or not an array) and its first four as
	// numbers. Usable counts the leading values that are finite numbers no larger than 1e7.
	struct FNumbers
	{
		int32 Num = 0;
		int32 Usable = 0;
		double V[4] = {0.0, 0.0, 0.0, 0.0};

		// The first Count values are there and usable.
		bool Has(int32 Count) const { return Num >= Count && Usable >= Count; }
	};

	FNumbers P;
	FNumbers R;
	FNumbers S;
	// "rq" read as a number (0 when absent or not one).
	bool bHasRq = false;
	double Rq = 0.0;
	// "par" read as text (empty when absent or not readable as text), and whether it is a JSON string.
	bool bHasPar = false;
	bool bParIsString = false;
	FString Par;

	// The fields of a record's values; null for an absent field.
	static FVornicXfFields FromValues(const FJsonValue* P, const FJsonValue* R, const FJsonValue* Rq, const FJsonValue* Par, const FJsonValue* S);
};

// One row of a frame's transform rows: read into Id and Fields when its cells have the shape the
// snapshot writes, otherwise kept as the JSON value it is (Generic).
struct VORNICRIZIZIRI_API FVornicXfRow
{
	FString Id;
	// How many cells the row has (2 to 6), for a row read into Fields.
	int32 Cells = 0;
	FVornicXfFields Fields;
	TSharedPtr<FJsonValue> Generic;

	// The row as the JSON array it was written as.
	TSharedPtr<FJsonValue> ToJson() const;
	// A row read into Fields, its cells as JSON values.
	TArray<TSharedPtr<FJsonValue>> CellValues() const;
};

// An item read straight from a frame as the JSON value it was written as.
inline TSharedPtr<FJsonValue> ItemJsonValue(const FVornicXfRow& Row) { return Row.ToJson(); }

// A JSON array that holds its elements read into plain items (transform rows). Asked for its
// elements, it makes them once; asked for them to change, it gives up the read items for good (only
// the elements then say what it holds). Used by one thread at a time, as a frame's handler uses it.
template <typename ItemT>
class TVornicReadArrayValue : public FJsonValue
{
public:
	explicit TVornicReadArrayValue(TArray<ItemT>&& InItems) : Items(MoveTemp(InItems)) { Type = EJson::Array; }

	// The read items of a value that is such an array and still holds them; null otherwise.
	static const TArray<ItemT>* ItemsOf(const FJsonValue& Value)
	{
		const TVornicReadArrayValue* Read = Value.Type == EJson::Array ? dynamic_cast<const TVornicReadArrayValue*>(&Value) : nullptr;
		return Read && !Read->bItemsGiven ? &Read->Items : nullptr;
	}

	bool TryGetArray(const TArray<TSharedPtr<FJsonValue>>*& OutArray) const override
	{
		MakeElements();
		OutArray = &Elements;
		return true;
	}

	bool TryGetArray(TArray<TSharedPtr<FJsonValue>>*& OutArray) override
	{
		// The elements may change from here on: only they say what the array holds.
		MakeElements();
		bItemsGiven = true;
		Items.Empty();
		OutArray = &Elements;
		return true;
	}

protected:
	FString GetType() const override { return TEXT("Array"); }

private:
	void MakeElements() const
	{
		if (bElementsMade)
		{
			return;
		}
		bElementsMade = true;
		Elements.Reserve(Items.Num());
		for (const ItemT& Item : Items)
		{
			Elements.Add(ItemJsonValue(Item));
		}
	}

	TArray<ItemT> Items;
	bool bItemsGiven = false;
	mutable bool bElementsMade = false;
	mutable TArray<TSharedPtr<FJsonValue>> Elements;
};

// A JSON array of transform rows that holds them read.
class FVornicXfRowsValue : public TVornicReadArrayValue<FVornicXfRow>
{
public:
	using TVornicReadArrayValue::TVornicReadArrayValue;

	static const TArray<FVornicXfRow>* RowsOf(const FJsonValue& Value) { return ItemsOf(Value); }
};
