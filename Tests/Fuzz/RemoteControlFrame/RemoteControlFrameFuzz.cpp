// Frames of the remote-control channel as a controlling program sends them: the input is one
// connection's bytes (each frame a 4-byte little-endian length, then a command number and its
// payload). The viewer's network actor listens on a loopback port of a standalone world with a pawn,
// key bindings and two registered nodes (one with a shared transform record); for each input a
// client connects, sends the bytes and ends its side, the channel reads what it completes and closes
// the connection, and the world's next frame runs the commands. The channel must close a finished
// connection within seconds, and no frame may leave a number that is not finite in the pawn or the
// nodes.
#include "PlayTestWorld.h"

#include "Components/SceneComponent.h"
#include "Data/VornicTransform.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerInput.h"
#include "Managers/VornicNetworkActor.h"
#include "Networking/VornicNetwork.h"
#include "SceneNodes/VornicTransformNode.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>

using namespace VornicPlayTests;

namespace
{
// The keys that seeds name: the node, and its shared transform record.
const TCHAR* const NodeKey = TEXT("6f9619ff-8b86-d011-b42d-00c04fc964ff");
const TCHAR* const RecordKey = TEXT("0b2c3d4e-5f60-4172-8394-a5b6c7d8e9f0");
// How long a finished connection may stay open before the channel counts as stalled.
constexpr int FinishedConnectionMilliseconds = 10000;

struct FScene
{
	std::unique_ptr<FPlayWorld> World;
	AVornicController* Controller = nullptr;
	AVornicNetworkActor* Actor = nullptr;
	AVornicTransformNode* Node = nullptr;
	TSharedPtr<FVornicTransform> Record;
	FTransform Start;
	TArray<FInputActionKeyMapping> Actions;
	TArray<FInputAxisKeyMapping> Axes;
	int32 Port = 0;
};
FScene* Scene = nullptr;

[[noreturn]] void Fail(const char* What)
{
	std::fprintf(stderr, "%s\n", What);
	std::abort();
}

void MakeScene()
{
	Scene = new FScene();
	Scene->World = std::make_unique<FPlayWorld>();
	UWorld* World = Scene->World->GetWorld();
	Scene->Controller = World->GetFirstPlayerController<AVornicController>();
	if (Scene->Controller == nullptr || Scene->Controller->GetPawn() == nullptr)
	{
		Fail("the world has no local pawn");
	}
	UPlayerInput* Input = Scene->Controller->PlayerInput;
	Input->AddActionMapping(FInputActionKeyMapping(TEXT("Jump"), EKeys::Gamepad_FaceButton_Bottom));
	Input->AddAxisMapping(FInputAxisKeyMapping(TEXT("MoveRight"), EKeys::Gamepad_LeftX, 1.0f));
	Scene->Actions = Input->ActionMappings;
	Scene->Axes = Input->AxisMappings;
	Scene->Start = Scene->Controller->GetPawn()->GetActorTransform();

	UVornicPackage* Package = Scene->World->GameState->GetVornicData()->GetPackage(0);
	if (Package == nullptr)
	{
		Package = Scene->World->GameState->GetVornicData()->AddPackage(0);
	}
	Scene->Node = World->SpawnActor<AVornicTransformNode>();
	Scene->Node->SetEntityGuid(FVornicGUID(0, FString(NodeKey)));
	Scene->Node->SetNodeMobility(EComponentMobility::Movable);
	Package->AddEntity(FVornicEntityRef(Scene->Node));
	Scene->Record = MakeShared<FVornicTransform>();
	Scene->Record->SetEntityGuid(FVornicGUID(0, FString(RecordKey)));
	Scene->Node->SetVornicTransform(Scene->Record);
	Package->AddEntity(FVornicEntityRef(StaticCastSharedPtr<IVornicObject>(Scene->Record)));

	Scene->Actor = World->SpawnActor<AVornicNetworkActor>();
	Scene->Actor->SetupNetworkServer(TEXT("127.0.0.1"), 0);
	Scene->Port = Scene->Actor->GetNetwork() ? Scene->Actor->GetNetwork()->GetListenPort() : 0;
	if (Scene->Port <= 0)
	{
		Fail("the remote-control channel does not listen");
	}
}

// Each input starts from the same scene.
void ResetScene()
{
	APawn* Pawn = Scene->Controller->GetPawn();
	Pawn->SetActorTransform(Scene->Start);
	Scene->Controller->SetControlRotation(FRotator::ZeroRotator);
	Scene->Controller->PlayerInput->ActionMappings = Scene->Actions;
	Scene->Controller->PlayerInput->AxisMappings = Scene->Axes;
	Scene->Record->SetTransform(FMatrix::Identity, true, false, true);
	Scene->Node->SetVisibility(true, true);
}

// A connection to the channel from a loopback address of its own (all of 127.0.0.0/8 is this
// machine's): the side that ends a connection first keeps its port for a minute, and one address's
// ports would run out at the rate the fuzzer connects. A connect that meets a port still held by
// an earlier connection is tried again from the next address; -1 when none connects.
int Connect()
{
	static uint32_t Connections = 0;
	for (int Attempt = 0; Attempt < 8; ++Attempt)
	{
		Connections = Connections % 0xFFFE + 1;
		const int Socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
		if (Socket < 0)
		{
			return -1;
		}
		sockaddr_in From{};
		From.sin_family = AF_INET;
		From.sin_addr.s_addr = htonl((127u << 24) | (1u << 16) | Connections);
		sockaddr_in Where{};
		Where.sin_family = AF_INET;
		Where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		Where.sin_port = htons(uint16_t(Scene->Port));
		if (::bind(Socket, reinterpret_cast<sockaddr*>(&From), sizeof(From)) == 0 &&
			::connect(Socket, reinterpret_cast<sockaddr*>(&Where), sizeof(Where)) == 0)
		{
			return Socket;
		}
		std::fprintf(stderr, "a connection to the remote-control channel failed (%s); trying again\n", std::strerror(errno));
		::close(Socket);
	}
	return -1;
}

// Sends the bytes over a new connection, ends its side and waits until the channel closes it.
void Send(const uint8_t* Data, size_t Size)
{
	const int Socket = Connect();
	if (Socket < 0)
	{
		Fail("could not connect to the remote-control channel");
	}
	// The channel may close the connection at a bad frame while the rest is on its way.
	for (size_t Sent = 0; Sent < Size;)
	{
		const ssize_t N = ::send(Socket, Data + Sent, Size - Sent, MSG_NOSIGNAL);
		if (N < 0 && errno == EINTR)
		{
			continue;
		}
		if (N <= 0)
		{
			break;
		}
		Sent += size_t(N);
	}
	::shutdown(Socket, SHUT_WR);
	for (;;)
	{
		pollfd Entry{Socket, POLLIN, 0};
		const int Ready = ::poll(&Entry, 1, FinishedConnectionMilliseconds);
		if (Ready < 0 && errno == EINTR)
		{
			continue;
		}
		if (Ready <= 0)
		{
			Fail("the remote-control channel kept a finished connection open");
		}
		char Byte = 0;
		const ssize_t N = ::recv(Socket, &Byte, 1, 0);
		if (N <= 0)
		{
			break;
		}
	}
	::close(Socket);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	MakeScene();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	ResetScene();
	Send(Data, Size);
	Scene->World->Tick();
	if (Scene->Actor->GetNetwork()->GetPendingCount() != 0)
	{
		Fail("commands of a finished connection were left for a later frame");
	}
	if (Scene->Controller->GetPawn()->GetActorTransform().ContainsNaN() || Scene->Controller->GetControlRotation().ContainsNaN() ||
		Scene->Node->GetActorTransform().ContainsNaN() || Scene->Record->GetTransform().ContainsNaN())
	{
		Fail("a frame left a number that is not finite in the pawn or a node");
	}
	return 0;
}
