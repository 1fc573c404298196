// Certificates made at test time and the tests' HTTP server over TLS. A test
// certificate authority (a P-256 key and a self-signed certificate, valid for
// a day) issues server certificates for the subject alternative names a test
// gives; the HTTPS server answers as TestHttpServer does, each connection
// through a TLS session with such a certificate. OpenSSL's library makes both:
// a program that includes this header links OpenSSL::SSL.
#pragma once

#include "support/fixtureprinter/httpserver_testsupport.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <pthread.h>
#include <signal.h>
#include <string>

namespace fixtureprinter
{

namespace tlsdetail
{

struct KeyFree
{
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct CertificateFree
{
    void operator()(X509* p) const { X509_free(p); }
};
struct ContextFree
{
    void operator()(SSL_CTX* p) const { SSL_CTX_free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Certificate = std::unique_ptr<X509, CertificateFree>;
using Context = std::unique_ptr<SSL_CTX, ContextFree>;

/// Test support has no way out of a failed set-up but to stop.
inline void Require(bool bCondition)
{
    if (!bCondition)
        std::abort();
}

/// Adds the extension `pszValue` of `iNid` (OpenSSL's configuration form) to
/// `pCertificate`, issued by `pIssuer`.
inline void AddExtension(X509* pCertificate, X509* pIssuer, int iNid, const char* pszValue)
{
    X509V3_CTX oContext;
    X509V3_set_ctx_nodb(&oContext);
    X509V3_set_ctx(&oContext, pIssuer, pCertificate, nullptr, nullptr, 0);
    X509_EXTENSION* pExtension = X509V3_EXT_conf_nid(nullptr, &oContext, iNid, pszValue);
    Require(pExtension != nullptr);
    Require(X509_add_ext(pCertificate, pExtension, -1) == 1);
    X509_EXTENSION_free(pExtension);
}

/// A certificate of `pKey` for the common name `sName`, valid from a minute
/// ago for a day, with serial number `lSerial`; self-issued when `pIssuer`
/// is null.
inline Certificate NewCertificate(EVP_PKEY* pKey, const std::string& sName, long lSerial,
                                  X509* pIssuer)
{
    Certificate poCertificate(X509_new());
    Require(poCertificate != nullptr);
    X509* const p = poCertificate.get();
    Require(X509_set_version(p, 2) == 1);
    Require(ASN1_INTEGER_set(X509_get_serialNumber(p), lSerial) == 1);
    Require(X509_gmtime_adj(X509_getm_notBefore(p), -60) != nullptr);
    Require(X509_gmtime_adj(X509_getm_notAfter(p), 24 * 60 * 60) != nullptr);
    Require(X509_set_pubkey(p, pKey) == 1);
    X509_NAME* pName = X509_get_subject_name(p);
    Require(X509_NAME_add_entry_by_txt(pName, "CN", MBSTRING_UTF8,
                                       reinterpret_cast<const unsigned char*>(sName.c_str()), -1,
                                       -1, 0) == 1);
    Require(X509_set_issuer_name(p, X509_get_subject_name(pIssuer != nullptr ? pIssuer : p)) == 1);
    return poCertificate;
}

}  // namespace tlsdetail

/// A key and the certificate an authority issued for it.
struct IssuedCertificate
{
    tlsdetail::Key poKey;
    tlsdetail::Certificate poCertificate;
};

/// A certificate authority of the test's own; no machine trusts it unless a
/// test names its certificate.
class TestCertificateAuthority
{
public:
    explicit TestCertificateAuthority(const std::string& sName = "Velkor Test CA")
        : m_poKey(EVP_EC_gen("P-256"))
    {
        tlsdetail::Require(m_poKey != nullptr);
        m_poCertificate = tlsdetail::NewCertificate(m_poKey.get(), sName, 1, nullptr);
        X509* const p = m_poCertificate.get();
        tlsdetail::AddExtension(p, p, NID_basic_constraints, "critical,CA:TRUE");
        tlsdetail::AddExtension(p, p, NID_key_usage, "critical,keyCertSign,cRLSign");
        tlsdetail::AddExtension(p, p, NID_subject_key_identifier, "hash");
        tlsdetail::Require(X509_sign(p, m_poKey.get(), EVP_sha256()) > 0);
    }

    /// A server certificate for the subject alternative names `sNames`
    /// (OpenSSL's form: "IP:127.0.0.1,DNS:localhost"), signed by this
    /// authority.
    IssuedCertificate Issue(const std::string& sNames) const
    {
        IssuedCertificate o;
        o.poKey.reset(EVP_EC_gen("P-256"));
        tlsdetail::Require(o.poKey != nullptr);
        o.poCertificate = tlsdetail::NewCertificate(o.poKey.get(), "Test Server", ++m_lSerial,
                                                    m_poCertificate.get());
        X509* const p = o.poCertificate.get();
        X509* const pIssuer = m_poCertificate.get();
        tlsdetail::AddExtension(p, pIssuer, NID_basic_constraints, "critical,CA:FALSE");
        tlsdetail::AddExtension(p, pIssuer, NID_key_usage, "critical,digitalSignature");
        tlsdetail::AddExtension(p, pIssuer, NID_ext_key_usage, "serverAuth");
        tlsdetail::AddExtension(p, pIssuer, NID_subject_alt_name, sNames.c_str());
        tlsdetail::AddExtension(p, pIssuer, NID_authority_key_identifier, "keyid:always");
        tlsdetail::Require(X509_sign(p, m_poKey.get(), EVP_sha256()) > 0);
        return o;
    }

    /// The authority's certificate as PEM text, as a CA bundle holds it.
    std::string CertificatePem() const
    {
        BIO* pBio = BIO_new(BIO_s_mem());
        tlsdetail::Require(pBio != nullptr && PEM_write_bio_X509(pBio, m_poCertificate.get()) == 1);
        char* pch = nullptr;
        const long cch = BIO_get_mem_data(pBio, &pch);
        std::string sPem(pch, static_cast<std::size_t>(cch));
        BIO_free(pBio);
        return sPem;
    }

    /// Writes `CertificatePem` into the file `oPath`, its folder made first.
    void WriteCertificate(const std::filesystem::path& oPath) const
    {
        std::filesystem::create_directories(oPath.parent_path());
        std::ofstream(oPath, std::ios::binary) << CertificatePem();
    }

private:
    tlsdetail::Key m_poKey;
    tlsdetail::Certificate m_poCertificate;
    mutable long m_lSerial = 1;
};

namespace tlsdetail
{

/// One TLS session on a connection's socket.
class TlsChannel final : public Channel
{
public:
    explicit TlsChannel(SSL* p) : m_p(p) {}
    ~TlsChannel() override
    {
        SSL_shutdown(m_p);
        SSL_free(m_p);
    }
    TlsChannel(const TlsChannel&) = delete;
    TlsChannel& operator=(const TlsChannel&) = delete;

    long Receive(char* pb, std::size_t cb) override
    {
        return SSL_read(m_p, pb, static_cast<int>(cb < INT_MAX ? cb : INT_MAX));
    }
    bool Send(const char* pb, std::size_t cb) override
    {
        while (cb > 0)
        {
            std::size_t n = 0;
            if (SSL_write_ex(m_p, pb, cb, &n) != 1)
                return false;
            pb += n;
            cb -= n;
        }
        return true;
    }

private:
    SSL* m_p;
};

/// The server's TLS context, made before the server starts accepting (a
/// base of TestHttpsServer ahead of the server itself).
class TlsContextHolder
{
protected:
    explicit TlsContextHolder(const IssuedCertificate& oIssued)
        : m_poContext(SSL_CTX_new(TLS_server_method()))
    {
        Require(m_poContext != nullptr);
        Require(SSL_CTX_use_certificate(m_poContext.get(), oIssued.poCertificate.get()) == 1);
        Require(SSL_CTX_use_PrivateKey(m_poContext.get(), oIssued.poKey.get()) == 1);
    }

    /// Opens a TLS session on each connection; a handshake that fails (the
    /// client refused the certificate) ends the connection.
    static ChannelMaker Maker(SSL_CTX* pContext)
    {
        return [pContext](int iSocket) -> std::unique_ptr<Channel>
        {
            // OpenSSL writes to the socket without MSG_NOSIGNAL: a client that
            // hangs up must not end the test program with SIGPIPE. The
            // signal is synchronous, so blocking it on this connection's
            // thread is enough.
            sigset_t oPipe;
            sigemptyset(&oPipe);
            sigaddset(&oPipe, SIGPIPE);
            pthread_sigmask(SIG_BLOCK, &oPipe, nullptr);
            SSL* p = SSL_new(pContext);
            if (p == nullptr)
                return nullptr;
            if (SSL_set_fd(p, iSocket) != 1 || SSL_accept(p) != 1)
            {
                SSL_free(p);
                return nullptr;
            }
            return std::make_unique<TlsChannel>(p);
        };
    }

    Context m_poContext;
};

}  // namespace tlsdetail

/// TestHttpServer over TLS, on 127.0.0.1, with a certificate of
/// `oAuthority` for `sNames`.
class TestHttpsServer : private tlsdetail::TlsContextHolder, public TestHttpServer
{
public:
    explicit TestHttpsServer(const TestCertificateAuthority& oAuthority,
                             const std::string& sNames = "IP:127.0.0.1")
        : TlsContextHolder(oAuthority.Issue(sNames)),
          TestHttpServer(false, Maker(m_poContext.get()))
    {
    }
};

}  // namespace fixtureprinter
