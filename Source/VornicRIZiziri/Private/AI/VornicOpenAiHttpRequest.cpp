/*
 * Gives AI requests their shared parts: a key from the environment, the scene's OpenAI key and
 * addresses on the official base.
 */
#include "AI/VornicOpenAiHttpRequest.h"
#include "AI/VornicAiModels.h"

#include "AI/VornicApiKeyManager.h"
#include "Engine/World.h"
#include "HAL/PlatformMisc.h"
#include "System/VornicViewerGameState.h"

UVornicOpenAiHttpRequest::UVornicOpenAiHttpRequest()
{
	ApiKey = FPlatformMisc::GetEnvironmentVariable(TEXT("OPENAI_API_KEY"));
}

void UVornicOpenAiHttpRequest::OnResponseReceived(FHttpRequestPtr /*Request*/, FHttpResponsePtr /*Response*/, bool /*bConnectedSuccessfully*/, int64 /*RequestId*/)
{
}

void UVornicOpenAiHttpRequest::OnResponseReceived(FHttpRequestPtr /*Request*/, FHttpResponsePtr /*Response*/, bool /*bConnectedSuccessfully*/)
{
}

// Empty when the world, game state or key manager is missing; the environment's ApiKey is not used
// instead.
FString UVornicOpenAiHttpRequest::GetSceneOpenAIKey() const
{
	const UWorld* World = GetWorld();
	const AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	const AVornicApiKeyManager* Keys = GameState ? GameState->ApiKeyManagerActor : nullptr;
	return IsValid(Keys) ? Keys->GetOpenAIKey() : FString();
}

FString UVornicOpenAiHttpRequest::OfficialUrl(const TCHAR* Path)
{
	// Joined as it stands, so the path brings its own leading slash, as in
	// "/v1/audio/transcriptions".
	return VornicAi::OpenAiBaseUrl() + Path;
}
