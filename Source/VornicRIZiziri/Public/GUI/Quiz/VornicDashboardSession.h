// The training dashboard's run of one scene: opened at scene start, closed at end of play. Scene
// logic reports metric values (and files) of the run through it; every report answers its caller
// once, with a sentence that explains a refusal.
#pragma once

#include "CoreMinimal.h"
#include "Dom/JsonObject.h"
#include "Templates/Function.h"
#include "UObject/WeakObjectPtr.h"
#include "UObject/Object.h"
#include "VornicDashboardSession.generated.h"

class AVornicViewerGameState;

UCLASS()
class VORNICRIZIZIRI_API UVornicDashboardSession : public UObject
{
	GENERATED_BODY()

public:
	void Initialize(AVornicViewerGameState* InGameState);
	void OnSceneStarted();
	// Ends the run; when the program quits, pending requests are flushed first.
	void Close(bool bQuitting);

	bool IsRunOpen() const { return bRunOpen; }
	AVornicViewerGameState* GetGameState() const;

	// Reports one value of the named metric: (true, "") once stored, else (false, why).
	void ReportValue(const FString& MetricId, const FString& Value, TFunction<void(bool, const FString&)> OnDone);
	// Reports a file of the running package's resources as the metric's value.
	void ReportFile(const FString& MetricId, const FString& FileName, TFunction<void(bool, const FString&)> OnDone);
	// Writes one row (its key fields and its value text) and answers with the service's code.
	void SendSet(const TSharedRef<FJsonObject>& Key, const FString& Value, TFunction<void(const FString&)> OnDone);
	// Empty while a run is open, else the sentence that says why none is.
	FString WhyNotOpen() const;
	// Empty for a code that means stored, else the sentence that explains the refusal.
	static FString WhyRefused(const FString& Code);
	// The text made safe between the quotes of a JSON string.
	static FString JsonEscape(const FString& Text);

	// The run's connection, captured when it opens: the dashboard server's address (no trailing "/"),
	// the user's bearer token and the package's write key; and the run's session id (empty: none).
	FString ServerUrl;
	FString ServerToken;
	FString WriteKey;
	FString SessionId;
	bool bEnded = false;
	bool bResolvingKeys = false;

private:
	void SendValueRow(const FString& MetricId, const FString& Value, TFunction<void(bool, const FString&)> OnDone);

	TWeakObjectPtr<AVornicViewerGameState> GameState;
	bool bRunOpen = false;
};
