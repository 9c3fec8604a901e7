// The start-up steps of a dedicated or listen server, in the order they are queued on the portal
// task queue: chat login, room join, memory watch, package registration and download, package load.
#pragma once

#include "CoreMinimal.h"

class AVornicViewerGameMode;
class FVornicAsyncTask;

enum class EVornicServerTaskKind : uint8
{
	ChatLogin,
	JoinRoom,
	// A generic step that starts the memory watch beside the queue.
	WatchMemory,
	RegisterPackage,
	DownloadPackage,
	// A generic step that loads the package by identifier.
	LoadPackage,
};

// One queued step with copies of the values it works on (the queue's worker runs it off the game
// thread). The password is a secret: it is never logged.
struct VORNICRIZIZIRI_API FVornicServerStartupTask
{
	EVornicServerTaskKind Kind = EVornicServerTaskKind::ChatLogin;
	FString User;
	FString Password;
	FString Resource;
	FString Room;
	FString PackageGuid;
	FString Lobby;
	FString Server;
	uint64 MemoryLimit = 0;

	// The kind's name, for log lines.
	static const TCHAR* KindName(EVornicServerTaskKind Kind);
};

// Turns a step into the task that runs it on the queue. Generic steps call back into the game
// mode on the game thread; the chat, registration and download steps run the services' tasks.
VORNICRIZIZIRI_API FVornicAsyncTask* MakeServerStartupTask(const FVornicServerStartupTask& Step, AVornicViewerGameMode* GameMode);
