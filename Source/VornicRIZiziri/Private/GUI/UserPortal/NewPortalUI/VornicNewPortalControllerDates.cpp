// Web-service dates as the portal shows them.
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"

#include "Internationalization/Text.h"
#include "Misc/DateTime.h"

// Tries ISO 8601 first, then Unreal's own yyyy.mm.dd-hh.mm.ss form, and last a day-first date.
// Empty text and the exact words Empty and None count as no date.
bool UVornicNewPortalController::ParseServerDate(const FString& Text, FDateTime& OutDate)
{
	if (Text.IsEmpty() || Text.Equals(TEXT("Empty"), ESearchCase::CaseSensitive) || Text.Equals(TEXT("None"), ESearchCase::CaseSensitive))
	{
		return false;
	}
	if (FDateTime::ParseIso8601(*Text, OutDate) || FDateTime::Parse(Text, OutDate))
	{
		return true;
	}
	// Day first: the part after the last "-" is the year, the one before it the month.
	FString Rest = Text;
	FString Year;
	FString Month;
	int32 Dash = INDEX_NONE;
	if (Rest.FindLastChar(TEXT('-'), Dash))
	{
		Year = Rest.Mid(Dash + 1);
		Rest.LeftInline(Dash);
	}
	if (Rest.FindLastChar(TEXT('-'), Dash))
	{
		Month = Rest.Mid(Dash + 1);
		Rest.LeftInline(Dash);
	}
	// 31-12-2024 has been split into Year 2024, Month 12 and Rest 31, so the text parsed here is
	// 2024.12.31-00.00.00.
	return FDateTime::Parse(Year + TEXT(".") + Month + TEXT(".") + Rest + TEXT("-00.00.00"), OutDate);
}

FString UVornicNewPortalController::FormatServerDate(const FString& Text, FDateTime* OutDate)
{
	FDateTime Date;
	// Tick zero is 1 January of year 1, handled here like a failed parse.
	if (!ParseServerDate(Text, Date) || Date.GetTicks() <= 0)
	{
		if (OutDate)
		{
			*OutDate = FDateTime(0);
		}
		return FString();
	}
	if (OutDate)
	{
		*OutDate = Date;
	}
	const FString Trimmed = Text.TrimStartAndEnd();
	const bool bHasTime = Trimmed.Contains(TEXT(":")) && !Trimmed.EndsWith(TEXT(" 00:00:00"), ESearchCase::IgnoreCase)
		&& !Trimmed.EndsWith(TEXT("T00:00:00"), ESearchCase::IgnoreCase);
	// An empty zone makes AsDate convert from UTC to local time. The invariant zone skips that, so
	// a bare date can't slip to the previous day west of Greenwich.
	return FText::AsDate(Date, EDateTimeStyle::Medium, bHasTime ? FString() : FText::GetInvariantTimeZone()).ToString();
}
