// The scene's script interface to the game state: script sockets and package imports that Lua
// scripts reach. Made with an outer in the scene's world (the game state or the event manager).
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "VornicLuaManager.generated.h"

class AVornicController;
class AVornicResourcesUtils;
class AVornicViewerGameState;

// A text received on a script socket, forwarded to the scripts.
DECLARE_MULTICAST_DELEGATE_OneParam(FVornicOnLuaSocketMessage, const FString&);

UCLASS()
class VORNICRIZIZIRI_API UVornicLuaManager : public UObject
{
	GENERATED_BODY()

public:
	// Opens a script socket through the game state, on the room host or a solo machine only, and
	// forwards what it receives to the scripts.
	void ConnectSocket(const FString& URL, bool bAutoHandleLua);
	// Sends a text on the script socket opened for the address.
	void SendSocketMessage(const FString& URL, const FString& Message);
	// Places a package in the scene at the origin, or in front of the calling user.
	void ImportVRPackageNoTransform(const FString& Path);
	void ImportVRPackageUserTransform(const FString& Path, AVornicController* Controller);

	// The scene's resource utilities actor for scripts (made on first use), null without the
	// viewer's game state.
	AVornicResourcesUtils* GetResourceUtils() const;
	static AVornicResourcesUtils* GetResourceUtilsOf(const UObject* WorldContext);

	// Received socket texts, as the scripts see them.
	FVornicOnLuaSocketMessage OnLuaSocketMessage;

	UFUNCTION()
	void ForwardSocketMessage(FString Message);

private:
	AVornicViewerGameState* GetGameState() const;
};
