/*
 * Carries the offline flag and lesson title of a launch, read from JSON or from a link's query and
 * written back to JSON.
 */
#include "DEZ/VornicLMSLaunch.h"

#include "Dom/JsonObject.h"
#include "GenericPlatform/GenericPlatformHttp.h"

FVornicLMSLaunch FVornicLMSLaunch::FromJson(const TSharedPtr<FJsonObject>& Object)
{
	FVornicLMSLaunch Launch;
	if (Object.IsValid())
	{
		Object->TryGetBoolField(TEXT("lms_offline"), Launch.bLMSOffline);
		Object->TryGetStringField(TEXT("lesson_title"), Launch.LessonTitle);
	}
	return Launch;
}

void FVornicLMSLaunch::WriteToJson(const TSharedPtr<FJsonObject>& Object) const
{
	// A launch that is not offline writes neither field, not even its title.
	if (Object.IsValid() && bLMSOffline)
	{
		Object->SetBoolField(TEXT("lms_offline"), true);
		Object->SetStringField(TEXT("lesson_title"), LessonTitle);
	}
}

FVornicLMSLaunch FVornicLMSLaunch::FromUrl(const FString& Link)
{
	FVornicLMSLaunch Launch;
	int32 Question = INDEX_NONE;
	// Text without a question mark is read as a bare query.
	const FString Query = Link.FindChar(TCHAR('?'), Question) ? Link.Mid(Question + 1) : Link;
	TArray<FString> Pairs;
	Query.ParseIntoArray(Pairs, TEXT("&"), true);
	for (const FString& Pair : Pairs)
	{
		// A piece without "=" is no pair and changes nothing.
		int32 Equals = INDEX_NONE;
		if (!Pair.FindChar(TCHAR('='), Equals))
		{
			continue;
		}
		// Decoding comes after the split, so an encoded separator stays inside its value: a%26b
		// becomes a&b. If a key occurs twice, the later one wins.
		const FString Key = FGenericPlatformHttp::UrlDecode(Pair.Left(Equals));
		const FString Value = FGenericPlatformHttp::UrlDecode(Pair.Mid(Equals + 1));
		if (Key.Equals(TEXT("lms_offline"), ESearchCase::IgnoreCase))
		{
			Launch.bLMSOffline = Value == TEXT("1") || Value.Equals(TEXT("true"), ESearchCase::IgnoreCase);
		}
		else if (Key.Equals(TEXT("lesson_title"), ESearchCase::IgnoreCase))
		{
			Launch.LessonTitle = Value;
		}
	}
	return Launch;
}
