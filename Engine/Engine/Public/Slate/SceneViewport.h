// FSceneViewport: the viewport the game viewport client draws into, of the client's size, shown
// in the viewport's window.
#pragma once

#include "CoreMinimal.h"
#include "Templates/SharedPointer.h"
#include "UnrealClient.h"
#include "UObject/WeakObjectPtr.h"

class SWindow;
class UGameViewportClient;

class ENGINE_API FSceneViewport : public FViewport
{
public:
	explicit FSceneViewport(UGameViewportClient* InClient);

	// The window the viewport is shown in; null when its client is gone or has none.
	TSharedPtr<SWindow> FindWindow() const;
	UGameViewportClient* GetClient() const { return Client.Get(); }

private:
	TWeakObjectPtr<UGameViewportClient> Client;
};
