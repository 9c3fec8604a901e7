// A crowd in a room of the test relay, in a process of its own, for the benchmarks of what a crowd
// costs a member: the room's host, one quiet peer and K guests, each on a WebSocket of its own. Once
// every machine is welcomed it prints "ready"; a line "go" on its input starts the sends, each at its
// time on the real clock, for the given seconds:
//   - each guest (name "guest", account 1000 + i) sends frames of --guest-bytes (66,000) 25 times a
//     second, room events of rows of objects ("vis" of a node nobody has);
//   - the quiet peer (name "quiet", account 999) sends one such frame of --quiet-bytes (1,000,000)
//     every 2 s;
//   - the host (name "Host", account --host-uid) claims the room once, then sends its permissions
//     every 0.5 s, each stamped with its number ("hn") and its sending time ("at", seconds of the
//     system's monotonic clock).
// With --guest-shape heavy, each guest's frames are instead the heaviest shapes to make whole, one
// shape a guest in turn: an event of a kind nobody handles ("bulk") whose array "d" holds "{}",
// {"a":0}, arrays nested --nesting deep (the whole frame so deep, 1024 unless told), or "[]" by
// the hundred thousand. With --guest-shape meas, each guest's frames are measures ("meas", a new id
// each) whose first end "a" holds arrays nested --nesting deep (the whole frame so deep) by the
// thousand, which the measure's handler reads. The quiet peer's frames say when they were sent
// ("qs", seconds of the system's monotonic clock). With --guest-shape dense, each guest's frames hold
// models just under the most a member takes for their length, one shape a guest in turn: arrays
// nested 1,000 deep, or rows of {"a":[]}, in "d" of an event of a kind nobody handles ("bulk"). With
// --guest-rate R (bytes a second) and --guest-burst B, each guest spends that budget instead of
// sending 25 frames a second: its burst at once, then a frame whenever the rate pays for one. With --quiet-shape pose, the quiet peer's frames
// are instead poses of a few hundred bytes ("t":"pose", with "qs"), one every --quiet-every seconds
// (2 unless told). With --guest-name-chars N, each guest's hello gives a name of N characters.
// With --filled-chars N, every machine's hello instead fills each of its five texts (name, avatar,
// hands, voice) with N characters, written as --filled-text says: "escapes" (each "\u0041", six
// bytes) or "wide" (each a four-byte UTF-8 letter). With --heavy-joins N, N more machines come
// --heavy-join-at seconds after "go", each with a hello whose avatar is an array of "{}" by the
// million, --heavy-hello-bytes long in all (8 MiB less 512 unless told): the relay copies it into
// its join to every machine. They say nothing else.
// Afterwards it prints "sent <host> <quiet> <guests>" (the frames each kind sent) and "done", and
// stays in the room until its input ends.
//   VornicTestRelayCrowd URL ROOM --guests K --seconds S [--host-uid N] [--guest-bytes B]
//                        [--quiet-bytes B] [--guest-shape rows|heavy|meas|dense] [--nesting D]
//                        [--guest-rate R --guest-burst B] [--guest-name-chars N]
//                        [--quiet-shape rows|pose] [--quiet-every S]
//                        [--filled-chars N [--filled-text escapes|wide]]
//                        [--heavy-joins N [--heavy-join-at S] [--heavy-hello-bytes B]]
#include "TestServers.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
	using FClock = std::chrono::steady_clock;

	double MonotonicSeconds()
	{
		return std::chrono::duration<double>(FClock::now().time_since_epoch()).count();
	}

	// Rows as a scene tool sends them, Bytes long in all: a node key, a name, a place and two flags.
	std::string Rows(size_t Bytes)
	{
		std::string Out = "[";
		for (int Row = 0; Out.size() + 160 < Bytes; ++Row)
		{
			Out += Row ? ",{" : "{";
			Out += "\"key\":\"0c6f29aa-41d2-4b7e-9a55-" + std::to_string(100000000000 + Row) + "\",\"label\":\"part " + std::to_string(Row)
				+ "\",\"at\":[" + std::to_string(Row % 89) + ".5,0.25," + std::to_string(Row % 17) + ".125],\"shown\":true,\"tag\":null}";
		}
		return Out + "]";
	}

	// A room event of a guest (Guest >= 0) or of the quiet peer (-1), Bytes long before the relay
	// stamps its sender: the rows and, last, a pad that makes up the length.
	std::string RowsFrame(const std::string& RowText, int Guest, int Number, size_t Bytes)
	{
		char Sent[64];
		std::snprintf(Sent, sizeof(Sent), "%.6f", MonotonicSeconds());
		std::string Text = "{\"t\":\"ev\",\"k\":\"vis\",\"guid\":\"5a1d0000-0000-4000-8000-" + std::to_string(100000000000 + Guest + 1)
			+ "\",\"on\":1,\"g\":" + std::to_string(Guest) + ",\"n\":" + std::to_string(Number) + (Guest < 0 ? std::string(",\"qs\":") + Sent : std::string())
			+ ",\"rows\":" + RowText + ",\"pad\":\"";
		Text.append(Bytes > Text.size() + 2 ? Bytes - Text.size() - 2 : 0, 'x');
		return Text + "\"}";
	}

	// A guest's event of the heaviest shape Shape (0 to 3), Bytes long before the relay stamps it.
	std::string HeavyFrame(int Shape, int Guest, int Number, size_t Bytes, int Nesting)
	{
		// The frame's object and "d" are two levels of the nesting.
		const int Deep = std::max(1, Nesting - 2);
		const std::string Element = Shape == 0 ? "{}" : Shape == 1 ? "{\"a\":0}" : Shape == 2 ? std::string(size_t(Deep), '[') + std::string(size_t(Deep), ']') : "[]";
		std::string Text = "{\"t\":\"ev\",\"k\":\"bulk\",\"g\":" + std::to_string(Guest) + ",\"n\":" + std::to_string(Number) + ",\"d\":[";
		Text.reserve(Bytes + Element.size());
		for (bool bFirst = true; Text.size() + Element.size() + 3 <= Bytes; bFirst = false)
		{
			Text += bFirst ? Element : "," + Element;
		}
		return Text + "]}";
	}

	// A guest's event of a dense shape (0: arrays nested 1,000 deep; 1: rows of {"a":[]}), Bytes long
	// before the relay stamps it.
	std::string DenseFrame(int Shape, size_t Bytes)
	{
		const std::string Element = Shape == 0 ? std::string(1000, '[') + std::string(1000, ']') : std::string("{\"a\":[]}");
		std::string Text = "{\"t\":\"ev\",\"k\":\"bulk\",\"g\":0,\"n\":0,\"d\":[";
		Text.reserve(Bytes + Element.size());
		for (bool bFirst = true; Text.size() + Element.size() + 3 <= Bytes; bFirst = false)
		{
			Text += bFirst ? Element : "," + Element;
		}
		return Text + "]}";
	}

	// The quiet peer's pose, with its number and its sending time.
	std::string QuietPose(int Number)
	{
		char Sent[64];
		std::snprintf(Sent, sizeof(Sent), "%.6f", MonotonicSeconds());
		return "{\"t\":\"pose\",\"n\":" + std::to_string(Number) + ",\"qs\":" + Sent + ",\"h\":[0.5,1.7,2.25,0,90,0],\"l\":[0.2,1.2,2.1,0,0,0],\"r\":[0.8,1.2,2.1,0,0,0]}";
	}

	// A guest's measure, Bytes long before the relay stamps it: its end "a" holds arrays nested so
	// that the frame is Nesting deep.
	std::string MeasureFrame(int Guest, int Number, size_t Bytes, int Nesting)
	{
		const int Deep = std::max(1, Nesting - 2);
		const std::string Element = std::string(size_t(Deep), '[') + std::string(size_t(Deep), ']');
		std::string Text = "{\"t\":\"ev\",\"k\":\"meas\",\"id\":\"m-" + std::to_string(Guest) + "-" + std::to_string(Number) + "\",\"b\":[1,0,0],\"a\":[";
		Text.reserve(Bytes + Element.size());
		for (bool bFirst = true; Text.size() + Element.size() + 3 <= Bytes; bFirst = false)
		{
			Text += bFirst ? Element : "," + Element;
		}
		return Text + "]}";
	}

	struct FSend
	{
		double At;
		// 0: the host, 1: the quiet peer, 2 + i: guest i.
		int Machine;
		int Number;
	};

	std::string Hello(const std::string& Room, const std::string& Name, long long Uid)
	{
		return "{\"t\":\"hello\",\"room\":\"" + Room + "\",\"name\":\"" + Name + "\",\"uid\":" + std::to_string(Uid) + "}";
	}

	// A hello whose five texts each hold Chars characters of Unit (as JSON text).
	std::string FilledHello(const std::string& Room, size_t Chars, const std::string& Unit, long long Uid)
	{
		std::string Text;
		Text.reserve(Chars * Unit.size());
		for (size_t Char = 0; Char < Chars; ++Char)
		{
			Text += Unit;
		}
		std::string Out = "{\"t\":\"hello\",\"room\":\"" + Room + "\",\"uid\":" + std::to_string(Uid);
		for (const char* Field : {"name", "avatar", "lhand", "rhand", "voice"})
		{
			Out += std::string(",\"") + Field + "\":\"" + Text + "\"";
		}
		return Out + "}";
	}

	// A hello Bytes long whose avatar is an array of empty objects.
	std::string HeavyHello(const std::string& Room, size_t Bytes)
	{
		std::string Out = "{\"t\":\"hello\",\"room\":\"" + Room + "\",\"name\":\"heavy\",\"avatar\":[{}";
		Out.reserve(Bytes);
		while (Out.size() + 3 + 2 <= Bytes)
		{
			Out += ",{}";
		}
		return Out + "]}";
	}
}

int main(int Argc, char** Argv)
{
	if (Argc < 3)
	{
		std::fprintf(stderr, "usage: %s URL ROOM --guests K --seconds S [--host-uid N] [--guest-bytes B] [--quiet-bytes B]\n", Argv[0]);
		return 2;
	}
	const std::string Url = Argv[1];
	const std::string Room = Argv[2];
	int Guests = 4;
	double Seconds = 20.0;
	long long HostUid = 42;
	size_t GuestBytes = 66000;
	size_t QuietBytes = 1000000;
	bool bHeavy = false;
	bool bMeasures = false;
	bool bDense = false;
	bool bQuietPoses = false;
	double QuietEvery = 2.0;
	int Nesting = 1024;
	double GuestRate = 0.0;
	double GuestBurst = 0.0;
	size_t GuestNameChars = 0;
	size_t FilledChars = 0;
	std::string FilledUnit = "\\u0041";
	int HeavyJoins = 0;
	double HeavyJoinAt = 1.0;
	size_t HeavyHelloBytes = 8u * 1024 * 1024 - 512;
	for (int I = 3; I + 1 < Argc; I += 2)
	{
		const std::string Name = Argv[I];
		const char* Value = Argv[I + 1];
		if (Name == "--guests")
		{
			Guests = std::max(0, std::atoi(Value));
		}
		else if (Name == "--seconds")
		{
			Seconds = std::atof(Value);
		}
		else if (Name == "--host-uid")
		{
			HostUid = std::atoll(Value);
		}
		else if (Name == "--guest-bytes")
		{
			GuestBytes = size_t(std::max(256, std::atoi(Value)));
		}
		else if (Name == "--quiet-bytes")
		{
			QuietBytes = size_t(std::max(256, std::atoi(Value)));
		}
		else if (Name == "--guest-shape")
		{
			bHeavy = std::string(Value) == "heavy";
			bMeasures = std::string(Value) == "meas";
			bDense = std::string(Value) == "dense";
		}
		else if (Name == "--quiet-shape")
		{
			bQuietPoses = std::string(Value) == "pose";
		}
		else if (Name == "--quiet-every")
		{
			QuietEvery = std::max(0.01, std::atof(Value));
		}

		else if (Name == "--nesting")
		{
			Nesting = std::max(3, std::atoi(Value));
		}
		else if (Name == "--guest-rate")
		{
			GuestRate = std::max(0.0, std::atof(Value));
		}
		else if (Name == "--guest-burst")
		{
			GuestBurst = std::max(0.0, std::atof(Value));
		}
		else if (Name == "--guest-name-chars")
		{
			GuestNameChars = size_t(std::max(0, std::atoi(Value)));
		}
		else if (Name == "--filled-chars")
		{
			FilledChars = size_t(std::max(0, std::atoi(Value)));
		}
		else if (Name == "--heavy-joins")
		{
			HeavyJoins = std::max(0, std::atoi(Value));
		}
		else if (Name == "--heavy-join-at")
		{
			HeavyJoinAt = std::max(0.0, std::atof(Value));
		}
		else if (Name == "--heavy-hello-bytes")
		{
			HeavyHelloBytes = size_t(std::max(256, std::atoi(Value)));
		}
		else if (Name == "--filled-text")
		{
			FilledUnit = std::string(Value) == "wide" ? std::string("\xF0\x9F\x98\x80") : std::string("\\u0041");
		}
		else
		{
			std::fprintf(stderr, "unknown option %s\n", Name.c_str());
			return 2;
		}
	}

	// The host first: the relay names the first machine of a room to a newcomer for its catch-up.
	std::vector<std::unique_ptr<VornicTest::FWebSocketTestClient>> Machines;
	for (int Machine = 0; Machine < 2 + Guests; ++Machine)
	{
		Machines.push_back(std::make_unique<VornicTest::FWebSocketTestClient>(Url));
		VornicTest::FWebSocketTestClient& Client = *Machines.back();
		if (!Client.Connected())
		{
			std::fprintf(stderr, "machine %d could not connect to %s\n", Machine, Url.c_str());
			return 1;
		}
		const std::string GuestName = GuestNameChars > 0 ? std::string(GuestNameChars, 'g') : std::string("guest");
		const long long Uid = Machine == 0 ? HostUid : Machine == 1 ? 999 : 1000 + Machine - 2;
		if (FilledChars > 0)
		{
			Client.Send(FilledHello(Room, FilledChars, FilledUnit, Uid));
		}
		else
		{
			Client.Send(Machine == 0 ? Hello(Room, "Host", Uid) : Machine == 1 ? Hello(Room, "quiet", Uid) : Hello(Room, GuestName, Uid));
		}
		if (Client.WaitFor("\"t\":\"welcome\"", 20.0).empty())
		{
			std::fprintf(stderr, "machine %d was not welcomed\n", Machine);
			return 1;
		}
	}
	std::cout << "ready" << std::endl;
	std::string Line;
	while (std::getline(std::cin, Line) && Line != "go")
	{
	}
	if (Line != "go")
	{
		return 1;
	}

	std::vector<FSend> Sends;
	for (int Number = 0; Number * 0.5 < Seconds; ++Number)
	{
		Sends.push_back({0.05 + Number * 0.5, 0, Number});
	}
	for (int Number = 0; Number * QuietEvery < Seconds; ++Number)
	{
		Sends.push_back({0.25 + Number * QuietEvery, 1, Number});
	}
	for (int Guest = 0; Guest < Guests; ++Guest)
	{
		// Each guest on a phase of its own within the 40 ms between its frames.
		const double Phase = 0.04 * double(Guest) / double(std::max(1, Guests));
		for (int Number = 0; GuestRate <= 0.0 && Number * 0.04 + Phase < Seconds; ++Number)
		{
			Sends.push_back({Phase + Number * 0.04, 2 + Guest, Number});
		}
		// At its budget: what the burst holds at once, then each frame when the refill has paid for it.
		for (int Number = 0; GuestRate > 0.0; ++Number)
		{
			const double At = std::max(0.0, (double(Number + 1) * double(GuestBytes) - GuestBurst) / GuestRate);
			if (At >= Seconds)
			{
				break;
			}
			Sends.push_back({At, 2 + Guest, Number});
		}
	}
	std::stable_sort(Sends.begin(), Sends.end(), [](const FSend& A, const FSend& B) { return A.At < B.At; });

	const std::string GuestRows = bHeavy || bMeasures || bDense ? std::string() : Rows(GuestBytes - 256);
	const std::string QuietRows = Rows(QuietBytes - 256);
	std::vector<std::string> HeavyFrames;
	for (int Shape = 0; bHeavy && Shape < 4; ++Shape)
	{
		HeavyFrames.push_back(HeavyFrame(Shape, 0, 0, GuestBytes, Nesting));
	}
	for (int Shape = 0; bDense && Shape < 2; ++Shape)
	{
		HeavyFrames.push_back(DenseFrame(Shape, GuestBytes));
	}
	long long Sent[3] = {0, 0, 0};
	Machines[0]->Send("{\"t\":\"ev\",\"k\":\"host\",\"on\":1}");
	const FClock::time_point Start = FClock::now();
	// The heavy joiners come on a thread of their own, at their time, beside the sends.
	const std::string Heavy = HeavyJoins > 0 ? HeavyHello(Room, HeavyHelloBytes) : std::string();
	std::vector<std::unique_ptr<VornicTest::FWebSocketTestClient>> Joiners;
	std::thread Joining([&] {
		std::this_thread::sleep_until(Start + std::chrono::duration_cast<FClock::duration>(std::chrono::duration<double>(HeavyJoinAt)));
		for (int Joiner = 0; Joiner < HeavyJoins; ++Joiner)
		{
			Joiners.push_back(std::make_unique<VornicTest::FWebSocketTestClient>(Url));
		}
		for (const std::unique_ptr<VornicTest::FWebSocketTestClient>& Joiner : Joiners)
		{
			Joiner->Send(Heavy);
		}
	});
	for (const FSend& Send : Sends)
	{
		std::this_thread::sleep_until(Start + std::chrono::duration_cast<FClock::duration>(std::chrono::duration<double>(Send.At)));
		if (Send.Machine == 0)
		{
			char At[64];
			std::snprintf(At, sizeof(At), "%.6f", MonotonicSeconds());
			Machines[0]->Send("{\"t\":\"ev\",\"k\":\"perm\",\"interact\":true,\"mic\":true,\"hn\":" + std::to_string(Send.Number) + ",\"at\":" + At + "}");
		}
		else if (Send.Machine == 1)
		{
			Machines[1]->Send(bQuietPoses ? QuietPose(Send.Number) : RowsFrame(QuietRows, -1, Send.Number, QuietBytes));
		}
		else if (bMeasures)
		{
			Machines[size_t(Send.Machine)]->Send(MeasureFrame(Send.Machine - 2, Send.Number, GuestBytes, Nesting));
		}
		else if (bHeavy || bDense)
		{
			// The shapes are made once; each frame differs only in its guest and number.
			const int Guest = Send.Machine - 2;
			std::string Frame = HeavyFrames[size_t(Guest) % HeavyFrames.size()];
			const std::string Head = "{\"t\":\"ev\",\"k\":\"bulk\",\"g\":0,\"n\":0,";
			Frame.replace(0, Head.size(), "{\"t\":\"ev\",\"k\":\"bulk\",\"g\":" + std::to_string(Guest) + ",\"n\":" + std::to_string(Send.Number) + ",");
			Machines[size_t(Send.Machine)]->Send(Frame);
		}
		else
		{
			Machines[size_t(Send.Machine)]->Send(RowsFrame(GuestRows, Send.Machine - 2, Send.Number, GuestBytes));
		}
		++Sent[std::min(Send.Machine, 2)];
	}
	Joining.join();
	std::cout << "sent " << Sent[0] << " " << Sent[1] << " " << Sent[2] << std::endl;
	std::cout << "done" << std::endl;
	while (std::getline(std::cin, Line))
	{
	}
	return 0;
}
