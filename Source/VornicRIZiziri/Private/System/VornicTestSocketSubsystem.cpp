// Teardown of the (inert) test channel.
#include "System/VornicTestSocketSubsystem.h"

#include "Rest/VornicWebSocket.h"

bool UVornicTestSocketSubsystem::ShouldCreateSubsystem(UObject* Outer) const
{
	(void)Outer;
	return false;
}

void UVornicTestSocketSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
	Super::Initialize(Collection);
}

void UVornicTestSocketSubsystem::Deinitialize()
{
	// Tickers first, then the listeners (so no handler runs while closing), then the connection.
	FTSTicker::GetCoreTicker().RemoveTicker(SecondTickerHandle);
	SecondTickerHandle.Reset();
	FTSTicker::GetCoreTicker().RemoveTicker(TickerHandle);
	TickerHandle.Reset();
	if (Socket)
	{
		Socket->MessageDelegate.Unbind();
		Socket->RawMessageDelegate.Unbind();
		Socket->MessageSentDelegate.Unbind();
		Socket->ConnectionDelegate.Unbind();
		Socket->CloseConnection();
		Socket.Reset();
	}
	Super::Deinitialize();
}
