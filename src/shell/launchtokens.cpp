/*
 * Reads the two launch tokens from the environment and turns an unusable one into an empty array,
 * so callers test only for emptiness.
 */
#include "launchtokens.h"

#include <QtGlobal>

#include <algorithm>

namespace {

QByteArray usableOrNothing(const QByteArray &token)
{
    return isUsableToken(token) ? token : QByteArray();
}

} // namespace

LaunchTokens LaunchTokens::takeFromEnvironment()
{
    LaunchTokens tokens;
    tokens.activationToken = usableOrNothing(qgetenv("XDG_ACTIVATION_TOKEN"));
    tokens.startupId = usableOrNothing(qgetenv("DESKTOP_STARTUP_ID"));
    qunsetenv("XDG_ACTIVATION_TOKEN");
    return tokens;
}

QByteArray LaunchTokens::forActivation() const
{
    return activationToken.isEmpty() ? startupId : activationToken;
}

bool isUsableToken(const QByteArray &token)
{
    // 256 bytes pass, 257 fail; a byte from 0x80 up fails whether char is signed or not.
    return !token.isEmpty() && token.size() <= LaunchTokens::LongestToken
           && std::all_of(token.begin(), token.end(),
                          [](char c) { return c >= 0x20 && c <= 0x7e; });
}
