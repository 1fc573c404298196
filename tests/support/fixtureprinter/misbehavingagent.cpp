// The fixture printer's misbehaving SNMP agent: it answers every request
// through net-snmp's PDU calls in one of three ways that a careless walk
// would never leave:
//
//   qdmisbehavingagent same    <port>   get-next answers the object it was asked for
//   qdmisbehavingagent sibling <port>   get-next answers a sibling: the asked
//                                       object's last arc a as a * 100 + 40
//                                       ("...1" gives "...1.140"'s neighbour "...140")
//   qdmisbehavingagent silent  <port>   no answer at all
//
// Values are integers 3. It listens on 127.0.0.1 and runs until killed;
// "ready" is printed once it listens.

// clang-format off
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
// clang-format on

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/select.h>

namespace
{

std::string g_sMode;

int Answer(int iOperation, netsnmp_session* poSession, int, netsnmp_pdu* poRequest, void*)
{
    if (iOperation != NETSNMP_CALLBACK_OP_RECEIVED_MESSAGE || g_sMode == "silent")
        return 1;
    if (poRequest->command != SNMP_MSG_GET && poRequest->command != SNMP_MSG_GETNEXT)
        return 1;
    netsnmp_pdu* poAnswer = snmp_clone_pdu(poRequest);
    if (poAnswer == nullptr)
        return 1;
    poAnswer->command = SNMP_MSG_RESPONSE;
    poAnswer->errstat = SNMP_ERR_NOERROR;
    poAnswer->errindex = 0;
    for (netsnmp_variable_list* poVar = poAnswer->variables; poVar != nullptr;
         poVar = poVar->next_variable)
    {
        if (poRequest->command == SNMP_MSG_GETNEXT && g_sMode == "sibling" &&
            poVar->name_length > 0)
        {
            oid aoName[MAX_OID_LEN];
            std::memcpy(aoName, poVar->name, poVar->name_length * sizeof(oid));
            aoName[poVar->name_length - 1] = aoName[poVar->name_length - 1] * 100 + 40;
            snmp_set_var_objid(poVar, aoName, poVar->name_length);
        }
        const long lValue = 3;
        snmp_set_var_typed_value(poVar, ASN_INTEGER, &lValue, sizeof lValue);
    }
    if (snmp_send(poSession, poAnswer) == 0)
        snmp_free_pdu(poAnswer);
    return 1;
}

}  // namespace

int main(int iArgs, char** apszArgs)
{
    if (iArgs != 3)
    {
        std::fprintf(stderr, "usage: qdmisbehavingagent same|sibling|silent <port>\n");
        return 2;
    }
    g_sMode = apszArgs[1];
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_READ_CONFIGS, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_LOAD, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_SAVE, 1);
    netsnmp_register_loghandler(NETSNMP_LOGHANDLER_NONE, LOG_EMERG);
    init_snmp("qdmisbehavingagent");
    const std::string sAddress = std::string("udp:127.0.0.1:") + apszArgs[2];
    netsnmp_transport* poTransport =
        netsnmp_transport_open_server("qdmisbehavingagent", sAddress.c_str());
    if (poTransport == nullptr)
        return 1;
    netsnmp_session oSession;
    snmp_sess_init(&oSession);
    oSession.callback = Answer;
    oSession.isAuthoritative = SNMP_SESS_UNKNOWNAUTH;
    if (snmp_add(&oSession, poTransport, nullptr, nullptr) == nullptr)
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;)
    {
        int iFds = 0;
        int iBlock = 1;
        fd_set oFds;
        FD_ZERO(&oFds);
        timeval oTimeout{1, 0};
        snmp_select_info(&iFds, &oFds, &oTimeout, &iBlock);
        const int iReady = select(iFds, &oFds, nullptr, nullptr, iBlock != 0 ? nullptr : &oTimeout);
        if (iReady > 0)
            snmp_read(&oFds);
        else if (iReady == 0)
            snmp_timeout();
    }
}
