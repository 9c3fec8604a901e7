// The training dashboard as scripts see it (the global VornicDashboard): metric values and files
// reported about one user for a waiting script run, and feedback cards of the notes panel. Every
// report answers its run, on the next tick, with a success flag; refusals answer false.
#pragma once

#include "CoreMinimal.h"
#include "Characters/VornicController.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicLuaDashboard.generated.h"

class AVornicEventManager;

UCLASS()
class VORNICRIZIZIRI_API UVornicLuaDashboard : public UObject
{
	GENERATED_BODY()

public:
	void Initialize(AVornicEventManager* InEventManager);

	UFUNCTION()
	void ReportValue(AVornicController* User, const FString& MetricIdentifier, const FString& Value, int64 InContextID);
	UFUNCTION()
	void ReportFile(AVornicController* User, const FString& MetricIdentifier, const FString& FileName, int64 InContextID);
	// Opens the named feedback card in the scene's notes panel.
	UFUNCTION()
	void ShowCard(const FString& CardName);

	// True when this machine must not make the report itself (no user, or a peer's user); such a
	// report is answered from here.
	bool AnsweredElsewhere(const FString& Label, AVornicController* User, int64 ContextID);
	// Shows a failure with its message, settles the room's owed result and delivers on the next tick.
	void Answer(const FString& Label, bool bSuccess, const FString& Message, int64 ContextID);
	// Resumes the waiting run with (context, success).
	void Deliver(bool bSuccess, int64 ContextID);

	TWeakObjectPtr<AVornicEventManager> EventManager;

private:
	void Report(const TCHAR* Label, AVornicController* User, const FString& MetricIdentifier, const FString& Item, int64 ContextID);
};
