#include "GUI/Quiz/VornicDashboardSession.h"

#include "System/VornicViewerGameState.h"

void UVornicDashboardSession::Initialize(AVornicViewerGameState* InGameState)
{
	GameState = InGameState;
}

void UVornicDashboardSession::OnSceneStarted()
{
	bRunOpen = true;
}

void UVornicDashboardSession::Close(bool /*bQuitting*/)
{
	bRunOpen = false;
}

AVornicViewerGameState* UVornicDashboardSession::GetGameState() const
{
	return GameState.Get();
}
