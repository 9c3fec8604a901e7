// The learning-system launch parameters of a lesson: whether it is an offline lesson and its title.
#pragma once

#include "CoreMinimal.h"

class FJsonObject;

struct VORNICRIZIZIRI_API FVornicLMSLaunch
{
	bool bLMSOffline = false;
	FString LessonTitle;

	// "lms_offline" (a boolean) and "lesson_title" of the object; missing members read as false and empty.
	static FVornicLMSLaunch FromJson(const TSharedPtr<FJsonObject>& Object);
	// The pairs after the first "?" of a launch link (the whole text without one), separated by
	// "&" and URL-decoded: "lms_offline" 1 or true (any case) and "lesson_title"; a piece without "="
	// is skipped.
	static FVornicLMSLaunch FromUrl(const FString& Link);
	// Writes both members for an offline lesson; adds nothing otherwise.
	void WriteToJson(const TSharedPtr<FJsonObject>& Object) const;
};
