// The scripted test driver: a script object that acts as the local user for automated runs of a
// scene (finds nodes, reads facts about them, presses keys, chains steps on the room clock). Every
// operation returns one text: "!" and a reason when it was refused or found nothing, empty when the
// action was done, else the answer. It exists only when the viewer runs in its test mode
// (-luatest on the command line).
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicLuaTest.generated.h"

class AVornicController;
class AVornicEventManager;
class AVornicTransformNode;

UCLASS()
class VORNICRIZIZIRI_API UVornicLuaTest : public UObject
{
	GENERATED_BODY()

public:
	// Whether this run is the viewer's test mode.
	static bool IsTestMode();

	UFUNCTION()
	FString Trace(const FString& Line);
	UFUNCTION()
	FString Key(const FString& KeyName, bool bDown);
	UFUNCTION()
	FString Locate(const FString& Name);
	UFUNCTION()
	FString Grabbable(const FString& Name);
	UFUNCTION()
	FString Facts(const FString& Name, const FString& TexFile);
	UFUNCTION()
	FString Reply(const FString& Json);
	UFUNCTION()
	FString ChainAfter(double Seconds, const FString& Code);
	UFUNCTION()
	FString ClockMode();

	// The node of that name; "name#hex" (4 to 32 hexadecimal digits) picks the first node of the name
	// whose GUID (or room GUID) starts with the digits.
	AVornicTransformNode* FindNode(const FString& Name) const;

	TWeakObjectPtr<AVornicEventManager> EventManager;
	FString ReplyText;

private:
	AVornicController* LocalController() const;
};
