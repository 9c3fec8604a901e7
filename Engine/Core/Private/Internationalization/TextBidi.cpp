/*
 * Finds the reading direction of text with ICU's bidi algorithm, either one base direction for a
 * string or a list of directional runs for part of it. Null or empty input counts as
 * left-to-right, and when ICU fails the whole range is reported as one run in the base direction.
 */
#include "Internationalization/TextBidi.h"

#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <memory>

namespace
{
	struct FBidiDeleter
	{
		void operator()(UBiDi* Bidi) const { ubidi_close(Bidi); }
	};

	// One bidi object per thread, grown as needed.
	UBiDi* ThreadBidi()
	{
		// Reused by later calls on the same thread and closed when the thread ends. ubidi_open can
		// return null, which the caller checks.
		thread_local std::unique_ptr<UBiDi, FBidiDeleter> Bidi(ubidi_open());
		return Bidi.get();
	}
}

namespace TextBiDi
{
	ETextDirection ComputeBaseDirection(const TCHAR* InString, int32 InStringLen)
	{
		if (!InString || InStringLen <= 0)
		{
			return ETextDirection::LeftToRight;
		}
		// The first strongly directional character decides; text with none, such as "123", is
		// neutral and becomes left-to-right.
		const UBiDiDirection Direction = ubidi_getBaseDirection(reinterpret_cast<const UChar*>(InString), InStringLen);
		return Direction == UBIDI_RTL ? ETextDirection::RightToLeft : ETextDirection::LeftToRight;
	}

	ETextDirection ComputeTextDirection(const TCHAR* InString, int32 InStringStartIndex, int32 InStringLen, ETextDirection InBaseDirection,
		TArray<FTextDirectionInfo>& OutTextDirectionInfo)
	{
		OutTextDirectionInfo.Reset();
		if (!InString || InStringLen <= 0 || InStringStartIndex < 0)
		{
			return ETextDirection::LeftToRight;
		}
		const ETextDirection Base = InBaseDirection == ETextDirection::RightToLeft ? ETextDirection::RightToLeft : ETextDirection::LeftToRight;
		auto Whole = [&](ETextDirection Direction) {
			OutTextDirectionInfo.Add(FTextDirectionInfo{InStringStartIndex, InStringLen, Direction});
			return Direction;
		};
		UBiDi* Bidi = ThreadBidi();
		UErrorCode Status = U_ZERO_ERROR;
		if (!Bidi)
		{
			return Whole(Base);
		}
		ubidi_setPara(Bidi, reinterpret_cast<const UChar*>(InString + InStringStartIndex), InStringLen, Base == ETextDirection::RightToLeft ? 1 : 0,
			nullptr, &Status);
		if (U_FAILURE(Status))
		{
			return Whole(Base);
		}
		const UBiDiDirection Overall = ubidi_getDirection(Bidi);
		if (Overall != UBIDI_MIXED)
		{
			return Whole(Overall == UBIDI_RTL ? ETextDirection::RightToLeft : ETextDirection::LeftToRight);
		}
		const int32_t Runs = ubidi_countRuns(Bidi, &Status);
		if (U_FAILURE(Status) || Runs <= 0)
		{
			return Whole(Base);
		}
		// Runs come in visual order, left to right, with offsets into the whole string. Three
		// Latin then three Hebrew letters from index 5 give {5,3,LTR},{8,3,RTL} with a
		// left-to-right base, and the reverse order with a right-to-left base.
		for (int32_t Run = 0; Run < Runs; ++Run)
		{
			int32_t Start = 0;
			int32_t Length = 0;
			const UBiDiDirection RunDirection = ubidi_getVisualRun(Bidi, Run, &Start, &Length);
			OutTextDirectionInfo.Add(FTextDirectionInfo{InStringStartIndex + int32(Start), int32(Length),
				RunDirection == UBIDI_RTL ? ETextDirection::RightToLeft : ETextDirection::LeftToRight});
		}
		return ETextDirection::Mixed;
	}
}
