// UVornicTestSocketSubsystem: resources reserved for a test channel (a WebSocket client, two core
// ticker entries and replies held back per request). The channel is inert on this platform: the
// subsystem is never created and nothing opens the connection; only the teardown is implemented.
#pragma once

#include "CoreMinimal.h"
#include "Containers/Map.h"
#include "Containers/Ticker.h"
#include "Subsystems/GameInstanceSubsystem.h"
#include "Templates/SharedPointer.h"
#include "VornicTestSocketSubsystem.generated.h"

class FVornicWebSocket;

UCLASS()
class VORNICRIZIZIRI_API UVornicTestSocketSubsystem : public UGameInstanceSubsystem
{
	GENERATED_BODY()

public:
	struct FHeldReply
	{
		FString Text;
		int64 Value = 0;
	};

	bool ShouldCreateSubsystem(UObject* Outer) const override;
	void Initialize(FSubsystemCollectionBase& Collection) override;
	// Removes both ticker entries, then silences the socket's listeners, closes it and releases it.
	void Deinitialize() override;

	TMap<int64, FHeldReply> HeldReplies;
	FTSTicker::FDelegateHandle TickerHandle;
	FString ReceiveBuffer;
	FString SendBuffer;
	TSharedPtr<FVornicWebSocket> Socket;
	bool bChannelOpen = false;
	FTSTicker::FDelegateHandle SecondTickerHandle;
	FString PendingBuffer;
};
