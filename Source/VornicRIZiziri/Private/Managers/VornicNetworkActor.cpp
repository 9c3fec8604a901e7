#include "Managers/VornicNetworkActor.h"

void AVornicNetworkActor::SetupNetwork(FString InHost, int32 InPort)
{
	bServer = false;
	Host = MoveTemp(InHost);
	Port = InPort;
}

void AVornicNetworkActor::SetupNetworkServer(FString Address, int32 InPort)
{
	bServer = true;
	Host = MoveTemp(Address);
	Port = InPort;
}
