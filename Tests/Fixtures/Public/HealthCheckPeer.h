// A health-check watcher for tests: a WebSocket server on 127.0.0.1 with a free port that accepts
// one connection, records the text messages it receives and sends texts on request. Plain C++ so
// that its networking headers stay out of the engine's.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace VornicTest
{
	class FHealthCheckPeer
	{
	public:
		FHealthCheckPeer();
		~FHealthCheckPeer();
		FHealthCheckPeer(const FHealthCheckPeer&) = delete;
		FHealthCheckPeer& operator=(const FHealthCheckPeer&) = delete;

		uint16_t Port() const;
		bool IsConnected() const;
		std::vector<std::string> Received() const;
		void Send(const std::string& Text);

	private:
		struct FImpl;
		std::unique_ptr<FImpl> Impl;
	};
}
