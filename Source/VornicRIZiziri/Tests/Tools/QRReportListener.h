// Records what the QR scanner reports, for the scanner tests.
#pragma once

#include "CoreMinimal.h"
#include "QuircReader.h"
#include "UObject/Object.h"
#include "QRReportListener.generated.h"

// Records what the scanner reports.
UCLASS()
class UQRReportListener : public UObject
{
	GENERATED_BODY()

public:
	UFUNCTION()
	void OnDetected(const TArray<FQRDetection>& Codes, const FTransform& Where)
	{
		Texts.Add(Codes.IsEmpty() ? FString() : Codes[0].Text);
		Places.Add(Where);
	}

	TArray<FString> Texts;
	TArray<FTransform> Places;
};

