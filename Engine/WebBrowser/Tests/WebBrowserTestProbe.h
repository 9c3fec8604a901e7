// An object that pages call through window.ue: it records what arrives.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "WebBrowserTestProbe.generated.h"

UCLASS()
class UWebBrowserTestProbe : public UObject
{
	GENERATED_BODY()

public:
	UFUNCTION()
	void Clicked(const FString& Label, int32 Count)
	{
		Clicks.Add(FString::Printf(TEXT("%s %d"), *Label, Count));
	}

	UFUNCTION()
	int32 Add(int32 A, int32 B) { return A + B; }

	UFUNCTION()
	void Report(const FString& Text) { Reports.Add(Text); }

	// Not callable from pages.
	UFUNCTION(Server, Reliable)
	void Server_Secret(const FString& Text);
	void Server_Secret_Implementation(const FString& Text) { Reports.Add(FString(TEXT("secret ")) + Text); }

	TArray<FString> Clicks;
	TArray<FString> Reports;
};
