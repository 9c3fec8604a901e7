// Matching recognised sentences against expected phrases.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "VavuveRoVedeTypes.h"
#include "VavuveRoVedeResultFunctionLibrary.generated.h"

UCLASS()
class VAVUVEROVEDE_API UVavuveRoVedeResultFunctionLibrary : public UObject
{
	GENERATED_BODY()

public:
	// The candidate that scores highest with the method (the first one on a tie), when its score is
	// above ScoreCutoff; OutIndex -1 and OutScore 0 when none does (or there are no candidates).
	UFUNCTION(BlueprintCallable)
	static void GetFuzzyMatchBestResult(const FString& Text, const TArray<FString>& Candidates, ESTLFuzzyMatchMethod Method,
		float ScoreCutoff, int32& OutIndex, float& OutScore);
	// One score of the method, 0-100.
	static double FuzzyScore(const FString& A, const FString& B, ESTLFuzzyMatchMethod Method);
};
