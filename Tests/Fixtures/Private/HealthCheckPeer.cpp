#include "HealthCheckPeer.h"

#include <atomic>
#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace VornicTest
{
	struct FHealthCheckPeer::FImpl
	{
		FImpl() : Acceptor(Io, {boost::asio::ip::make_address("127.0.0.1"), 0})
		{
			Acceptor.async_accept([this](boost::system::error_code Error, boost::asio::ip::tcp::socket Socket)
			{
				if (Error)
				{
					return;
				}
				Stream = std::make_unique<FStream>(std::move(Socket));
				Stream->async_accept([this](boost::system::error_code AcceptError)
				{
					if (!AcceptError)
					{
						bConnected = true;
						Read();
					}
				});
			});
			Thread = std::thread([this] { Io.run(); });
		}

		~FImpl()
		{
			Io.stop();
			if (Thread.joinable())
			{
				Thread.join();
			}
		}

		uint16_t Port() const { return Acceptor.local_endpoint().port(); }
		bool IsConnected() const { return bConnected; }

		std::vector<std::string> Received() const
		{
			std::lock_guard<std::mutex> Lock(Mutex);
			return Messages;
		}

		void Send(const std::string& Text)
		{
			boost::asio::post(Io, [this, Text]
			{
				Outgoing.push_back(Text);
				if (Outgoing.size() == 1)
				{
					Write();
				}
			});
		}

		using FStream = boost::beast::websocket::stream<boost::asio::ip::tcp::socket>;

		void Read()
		{
			Stream->async_read(Buffer, [this](boost::system::error_code Error, std::size_t)
			{
				if (Error)
				{
					return;
				}
				{
					std::lock_guard<std::mutex> Lock(Mutex);
					Messages.push_back(boost::beast::buffers_to_string(Buffer.data()));
				}
				Buffer.consume(Buffer.size());
				Read();
			});
		}

		void Write()
		{
			Stream->text(true);
			Stream->async_write(boost::asio::buffer(Outgoing.front()), [this](boost::system::error_code Error, std::size_t)
			{
				Outgoing.pop_front();
				if (!Error && !Outgoing.empty())
				{
					Write();
				}
			});
		}

		boost::asio::io_context Io;
		boost::asio::ip::tcp::acceptor Acceptor;
		std::unique_ptr<FStream> Stream;
		boost::beast::flat_buffer Buffer;
		std::deque<std::string> Outgoing;
		mutable std::mutex Mutex;
		std::vector<std::string> Messages;
		std::atomic<bool> bConnected{false};
		std::thread Thread;
	};
}

namespace VornicTest
{
	FHealthCheckPeer::FHealthCheckPeer() : Impl(std::make_unique<FImpl>()) {}
	FHealthCheckPeer::~FHealthCheckPeer() = default;
	uint16_t FHealthCheckPeer::Port() const { return Impl->Port(); }
	bool FHealthCheckPeer::IsConnected() const { return Impl->IsConnected(); }
	std::vector<std::string> FHealthCheckPeer::Received() const { return Impl->Received(); }
	void FHealthCheckPeer::Send(const std::string& Text) { Impl->Send(Text); }
}
