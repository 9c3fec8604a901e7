// Transform rows read straight from a relay frame. A room snapshot carries one row per moved node
// ([guid, p, r, rq, par, s]); a late joiner's snapshot can hold tens of thousands of them. The relay
// text reader keeps the rows of a frame's "state"."xf" as plain numbers and text instead of a tree of
// JSON values, and the session applies them from there. To every other reader the rows are an
// ordinary JSON array, made on first use.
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

// A JSON array of transform rows that holds them read. Asked for its elements, it makes them once;
// asked for them to change, it gives up the read rows for good.
class VORNICRIZIZIRI_API FVornicXfRowsValue : public FJsonValue
{
public:
	explicit FVornicXfRowsValue(TArray<FVornicXfRow>&& InRows) : Rows(MoveTemp(InRows)) { Type = EJson::Array; }

	// The read rows of a value that is such an array and still holds them; null otherwise.
	static const TArray<FVornicXfRow>* RowsOf(const FJsonValue& Value);

	bool TryGetArray(const TArray<TSharedPtr<FJsonValue>>*& OutArray) const override;
	bool TryGetArray(TArray<TSharedPtr<FJsonValue>>*& OutArray) override;

protected:
	FString GetType() const override { return TEXT("Array"); }

private:
	void MakeElements() const;

	TArray<FVornicXfRow> Rows;
	bool bRowsGiven = false;
	mutable bool bElementsMade = false;
	mutable TArray<TSharedPtr<FJsonValue>> Elements;
};
