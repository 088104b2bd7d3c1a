#pragma once

// The metrics client's public interface in one include.
#include "AppSession.hpp"
#include "AppSessionBuilder.hpp"
#include "AppSessionPayload.hpp"
#include "CacheCallbacks.hpp"
#include "CacheRecorder.hpp"
#include "Error.hpp"
#include "Payload.hpp"
#include "PondoPayload.hpp"
#include "ReadingSession.hpp"
#include "Record.hpp"
#include "RecordBuilder.hpp"
#include "RecordJsonWriter.hpp"
#include "Result.hpp"
#include "TallymarkClient.hpp"
#include "TallymarkClientBuilder.hpp"
