// The in-process transport of the network fuzz targets: the loopback transport, except that the
// link a connecting client gets can be made by the target (a scripted server, or the loopback's own
// link wrapped in one that writes down what passes both ways).
#pragma once

#include "CoreMinimal.h"
#include "LoopbackNetDriver.h"
#include "Templates/Function.h"
#include "NetFuzzDriver.generated.h"

UCLASS(Transient)
class UNetFuzzDriver : public ULoopbackNetDriver
{
	GENERATED_BODY()

protected:
	TUniquePtr<FNetLink> LowLevelConnect(const FURL& ConnectURL, FString& Error) override;
};

namespace VornicNetFuzz
{
	// Makes a connecting client's link from the loopback's own (null when no server listens); while
	// unset, the client keeps the loopback's link.
	TFunction<TUniquePtr<FNetLink>(TUniquePtr<FNetLink> Loopback)>& ClientLinkHook();
}
