// Records the notices a quiz node raises, for the quiz tests.
#pragma once

#include "CoreMinimal.h"
#include "DEZ/Quiz/VornicQuestionList.h"
#include "UObject/Object.h"
#include "QuizNoticeListener.generated.h"

UCLASS()
class UQuizNoticeListener : public UObject
{
	GENERATED_BODY()

public:
	UFUNCTION()
	void OnSubmitted() { ++Submitted; }
	UFUNCTION()
	void OnPre(UVornicQuestion* Question) { Notices.Add(TEXT("pre ") + Question->ID); }
	UFUNCTION()
	void OnPost(UVornicQuestion* Question) { Notices.Add(TEXT("post ") + Question->ID); }

	int32 Submitted = 0;
	TArray<FString> Notices;
};
